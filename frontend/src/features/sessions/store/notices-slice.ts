// The notices slice: each session's status notices, newest first, at most three. Changed only
// through `reduceNotices`; the store builds a notice (its id and time) and hands it in.
import type { NoticeCode, NoticeData } from "../channel-protocol";
import { setOrRemove, type BySession } from "./by-session";

export type NoticeTone = "default" | "error";
export type NoticeVariant = "system" | "context_compression";
export type NoticeRuntimeStatus = "active" | "final";

export interface StatusNotice {
  id: string;
  title: string;
  message: string;
  metaLabel: string;
  tone: NoticeTone;
  variant: NoticeVariant;
  runtimeStatus: NoticeRuntimeStatus;
  persistUntilNextRun: boolean;
  dismissAt: number | null;
  chatNotice?: { code: NoticeCode; data: NoticeData };
  channelError?: { code: string; fallbackMessage: string };
  actionLabel?: string;
  actionSessionId?: string;
}

export interface NoticesSlice {
  statusNoticesBySession: BySession<readonly StatusNotice[]>;
}

export type NoticesAction =
  | { type: "enqueue"; sessionId: string; notice: StatusNotice; at: number }
  | { type: "begin-dismissal"; sessionId: string; at: number }
  | { type: "dismiss"; sessionId: string; id: string }
  | { type: "clear"; sessionId: string };

export const NOTICE_FADE_MS = 600;
export const SUPERSEDED_NOTICE_MS = 5000;
export const MAX_STATUS_NOTICES = 3;

export const emptyNoticesSlice = (): NoticesSlice => ({ statusNoticesBySession: {} });

function sameData(a: NoticeData | undefined, b: NoticeData | undefined): boolean {
  const left = (a ?? {}) as Record<string, unknown>;
  const right = (b ?? {}) as Record<string, unknown>;
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) if (left[key] !== right[key]) return false;
  return true;
}

function sameNotice(notice: StatusNotice, candidate: StatusNotice): boolean {
  return (
    notice.message === candidate.message &&
    notice.channelError?.code === candidate.channelError?.code &&
    notice.channelError?.fallbackMessage === candidate.channelError?.fallbackMessage &&
    notice.chatNotice?.code === candidate.chatNotice?.code &&
    sameData(notice.chatNotice?.data, candidate.chatNotice?.data) &&
    notice.metaLabel === candidate.metaLabel &&
    notice.tone === candidate.tone &&
    notice.runtimeStatus === candidate.runtimeStatus &&
    notice.title === candidate.title &&
    notice.variant === candidate.variant &&
    notice.actionLabel === candidate.actionLabel &&
    notice.actionSessionId === candidate.actionSessionId &&
    notice.persistUntilNextRun === candidate.persistUntilNextRun
  );
}

const scheduled = (notice: StatusNotice, at: number): StatusNotice => ({
  ...notice,
  dismissAt: at + SUPERSEDED_NOTICE_MS + NOTICE_FADE_MS,
  runtimeStatus: "final",
});

export function reduceNotices(state: NoticesSlice, action: NoticesAction): NoticesSlice {
  const notices = state.statusNoticesBySession[action.sessionId];
  const set = (list: readonly StatusNotice[] | undefined): NoticesSlice => {
    const next = setOrRemove(
      state.statusNoticesBySession,
      action.sessionId,
      list && list.length > 0 ? list : undefined,
    );
    return next === state.statusNoticesBySession ? state : { statusNoticesBySession: next };
  };
  switch (action.type) {
    case "enqueue": {
      const [newest, ...older] = notices ?? [];
      if (newest && sameNotice(newest, action.notice)) return state;
      // The notice it supersedes fades out 5 s later, whether or not it was to last until the next run.
      const superseded = newest && newest.dismissAt === null ? scheduled(newest, action.at) : newest;
      return set([action.notice, ...(superseded ? [superseded] : []), ...older].slice(0, MAX_STATUS_NOTICES));
    }
    case "begin-dismissal": {
      const newest = notices?.[0];
      if (!notices || !newest || newest.persistUntilNextRun || newest.dismissAt !== null) return state;
      return set([scheduled(newest, action.at), ...notices.slice(1)]);
    }
    case "dismiss":
      if (!notices || !notices.some((notice) => notice.id === action.id)) return state;
      return set(notices.filter((notice) => notice.id !== action.id));
    case "clear":
      return set(undefined);
  }
}
