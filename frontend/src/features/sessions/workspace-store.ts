// The session runtime store: the live layer over the stored session data
// (runtime status, processing flag, open requests, queued guidance, runtime
// timeline nodes, hidden nodes and status notices), keyed by session id.
// Every operation returns the previous objects when nothing changes, so a
// view selecting one slice redraws only when that slice changes.
import { t as consoleTranslate } from "@orvane/business/i18n/instance";
import { registerAuthResetHook } from "@/boot/auth-reset-hooks";
import type { ApprovalRequest, ChatToolCallEvent, GuidanceItem, NoticeCode, NoticeData, PendingRequest } from "./channel-protocol";
import {
  clearEmptyRuntimeAssistantTurns,
  clearRuntimeAssistantTurns,
  clearWaitingApprovalToolNodes,
  removeLocalUserNodesByClientMessageIds,
  removeRuntimeNodesByMessageIds,
  upsertLocalUserNode,
  upsertRuntimeAssistantTurn,
  upsertRuntimeToolNode,
  type StreamChunk,
  type TimelineNode,
  type Translate,
  type UserMessageNode,
} from "./session-timeline-mapper";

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

export interface StatusNoticeInput {
  title?: string;
  message?: string;
  metaLabel?: string;
  tone?: NoticeTone;
  variant?: NoticeVariant;
  runtimeStatus?: NoticeRuntimeStatus;
  persistUntilNextRun?: boolean;
  autoDismissAfterMs?: number;
  chatNotice?: { code: NoticeCode; data: NoticeData };
  channelError?: { code: string; fallbackMessage: string };
  actionLabel?: string;
  actionSessionId?: string;
}

type BySession<T> = Readonly<Record<string, T>>;

export interface SessionRuntimeState {
  runtimeStatusBySession: BySession<string>;
  lastRoundStatusBySession: BySession<string>;
  processingSessions: BySession<true>;
  contextCompressingSessions: BySession<true>;
  approvalRequestsBySession: BySession<ApprovalRequest>;
  pendingRequestsBySession: BySession<PendingRequest>;
  queuedGuidanceBySession: BySession<readonly GuidanceItem[]>;
  localTimelineNodesBySession: BySession<readonly TimelineNode[]>;
  deletedMessageIdsBySession: BySession<readonly string[]>;
  statusNoticesBySession: BySession<readonly StatusNotice[]>;
  composerResetVersion: number;
}

export interface RuntimePatch {
  runtimeStatus?: string;
  processing?: boolean;
  approvalRequest?: ApprovalRequest | null;
  pendingRequest?: PendingRequest | null;
  queuedGuidance?: readonly GuidanceItem[];
  clearWaitingApprovalToolMessages?: boolean;
  clearRuntimeAssistantTurns?: boolean;
  clearRuntimeAssistantMessageId?: string;
}

const MAP_FIELDS = [
  "runtimeStatusBySession",
  "lastRoundStatusBySession",
  "processingSessions",
  "contextCompressingSessions",
  "approvalRequestsBySession",
  "pendingRequestsBySession",
  "queuedGuidanceBySession",
  "localTimelineNodesBySession",
  "deletedMessageIdsBySession",
  "statusNoticesBySession",
] as const;
type MapField = (typeof MAP_FIELDS)[number];

export const NOTICE_FADE_MS = 600;
export const SUPERSEDED_NOTICE_MS = 5000;
export const MAX_STATUS_NOTICES = 3;
const FINAL_NOTICE_CODES = new Set<NoticeCode>(["final_response_ready", "session_command_completed", "session_target_switched"]);
const FINAL_NOTICE_DISMISS_MS = 3000;

export function emptySessionRuntimeState(): SessionRuntimeState {
  return {
    runtimeStatusBySession: {},
    lastRoundStatusBySession: {},
    processingSessions: {},
    contextCompressingSessions: {},
    approvalRequestsBySession: {},
    pendingRequestsBySession: {},
    queuedGuidanceBySession: {},
    localTimelineNodesBySession: {},
    deletedMessageIdsBySession: {},
    statusNoticesBySession: {},
    composerResetVersion: 0,
  };
}

function withKey<T>(map: BySession<T>, key: string, value: T): BySession<T> {
  return Object.hasOwn(map, key) && map[key] === value ? map : { ...map, [key]: value };
}

function withoutKey<T>(map: BySession<T>, key: string): BySession<T> {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

function randomBase36(length: number, random: () => number): string {
  let out = "";
  while (out.length < length) out += Math.floor(random() * 36).toString(36);
  return out;
}

export interface SessionRuntimeStoreOptions {
  translate?: Translate;
  now?: () => number;
  random?: () => number;
}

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

/** Two guidance items are the same request when their client ids, else ids, else (for local items) texts match. */
export function guidanceItemsMatch(a: GuidanceItem, b: GuidanceItem): boolean {
  if (a.client_message_id && b.client_message_id && a.client_message_id === b.client_message_id) return true;
  if (a.id && b.id && a.id === b.id) return true;
  const eitherLocal = !a.id || !b.id || isLocalGuidanceId(a.id) || isLocalGuidanceId(b.id);
  const text = a.text.trim();
  return eitherLocal && text !== "" && text === b.text.trim();
}

export const LOCAL_GUIDANCE_PREFIX = "local-guidance-";
export function isLocalGuidanceId(id: string): boolean {
  return id.startsWith(LOCAL_GUIDANCE_PREFIX);
}

/**
 * The queued guidance after the server's list arrives. While a sync is
 * outstanding: the server's items, then the local ones it does not hold.
 * Otherwise items already answered by a user message in the history are
 * dropped from both sides first.
 */
export function reconcileQueuedGuidance(
  serverItems: readonly GuidanceItem[],
  currentItems: readonly GuidanceItem[],
  options: { syncing: boolean; inHistory: (clientMessageId: string) => boolean },
): GuidanceItem[] {
  const notAnswered = (item: GuidanceItem) => options.syncing || !item.client_message_id || !options.inHistory(item.client_message_id);
  const server = serverItems.filter(notAnswered);
  const current = currentItems.filter((item) =>
    options.syncing ? isLocalGuidanceId(item.id) || !item.id : notAnswered(item),
  );
  return [...server, ...current.filter((item) => !server.some((s) => guidanceItemsMatch(s, item)))];
}

export function createSessionRuntimeStore(options: SessionRuntimeStoreOptions = {}) {
  const translate: Translate = options.translate ?? ((key, params) => consoleTranslate(key, params));
  const now = options.now ?? Date.now;
  const random = options.random ?? Math.random;
  let state = emptySessionRuntimeState();
  const listeners = new Set<() => void>();

  function setState(next: SessionRuntimeState): SessionRuntimeState {
    if (next === state) return state;
    state = next;
    for (const listener of [...listeners]) listener();
    return state;
  }

  function field<F extends MapField>(
    current: SessionRuntimeState,
    name: F,
    map: SessionRuntimeState[F],
  ): SessionRuntimeState {
    return current[name] === map ? current : { ...current, [name]: map };
  }

  function setOrRemove<F extends MapField>(
    current: SessionRuntimeState,
    name: F,
    sessionId: string,
    value: SessionRuntimeState[F][string] | undefined,
  ): SessionRuntimeState {
    const map = current[name] as BySession<unknown>;
    const next = value === undefined ? withoutKey(map, sessionId) : withKey(map, sessionId, value);
    return field(current, name, next as SessionRuntimeState[F]);
  }

  function mapNodes(
    current: SessionRuntimeState,
    sessionId: string,
    change: (list: readonly TimelineNode[]) => readonly TimelineNode[],
  ): SessionRuntimeState {
    const list = current.localTimelineNodesBySession[sessionId] ?? [];
    const next = change(list);
    if (next === list) return current;
    return setOrRemove(current, "localTimelineNodesBySession", sessionId, next.length > 0 ? next : undefined);
  }

  function patched(current: SessionRuntimeState, sessionId: string, patch: RuntimePatch): SessionRuntimeState {
    let next = current;
    if (patch.runtimeStatus !== undefined) {
      next = setOrRemove(next, "runtimeStatusBySession", sessionId, patch.runtimeStatus || undefined);
    }
    if (patch.processing !== undefined) {
      next = setOrRemove(next, "processingSessions", sessionId, patch.processing ? true : undefined);
    }
    if (patch.approvalRequest !== undefined) {
      next = setOrRemove(next, "approvalRequestsBySession", sessionId, patch.approvalRequest ?? undefined);
    }
    if (patch.pendingRequest !== undefined) {
      next = setOrRemove(next, "pendingRequestsBySession", sessionId, patch.pendingRequest ?? undefined);
    }
    if (patch.queuedGuidance !== undefined) {
      next = setOrRemove(
        next,
        "queuedGuidanceBySession",
        sessionId,
        patch.queuedGuidance.length > 0 ? patch.queuedGuidance : undefined,
      );
    }
    if (patch.clearWaitingApprovalToolMessages) next = mapNodes(next, sessionId, clearWaitingApprovalToolNodes);
    if (patch.clearRuntimeAssistantTurns) {
      next = mapNodes(next, sessionId, (list) => clearRuntimeAssistantTurns(list, patch.clearRuntimeAssistantMessageId));
    }
    return next;
  }

  function noticeId(sessionId: string): string {
    return `${sessionId}:status-notice:${now()}:${randomBase36(6, random)}`;
  }

  const store = {
    getState: (): SessionRuntimeState => state,

    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    /** Empties every map and the counter; done on every change of sign-in state. */
    reset(): void {
      const empty = emptySessionRuntimeState();
      const isEmpty = MAP_FIELDS.every((name) => Object.keys(state[name]).length === 0) && state.composerResetVersion === 0;
      if (!isEmpty) setState(empty);
    },

    applyRuntimePatch(sessionId: string, patch: RuntimePatch): void {
      setState(patched(state, sessionId, patch));
    },

    setSessionRuntimeStatus(sessionId: string, status: string, lastRoundStatus: string): void {
      let next = setOrRemove(state, "runtimeStatusBySession", sessionId, status);
      next = setOrRemove(next, "lastRoundStatusBySession", sessionId, lastRoundStatus);
      setState(next);
    },

    setRuntimeStatus(sessionId: string, status: string): void {
      setState(setOrRemove(state, "runtimeStatusBySession", sessionId, status || undefined));
    },

    setProcessingSession(sessionId: string, processing: boolean): void {
      setState(setOrRemove(state, "processingSessions", sessionId, processing ? true : undefined));
    },

    setContextCompressingSession(sessionId: string, compressing: boolean): void {
      setState(setOrRemove(state, "contextCompressingSessions", sessionId, compressing ? true : undefined));
    },

    setApprovalRequest(sessionId: string, request: ApprovalRequest | null): void {
      setState(setOrRemove(state, "approvalRequestsBySession", sessionId, request ?? undefined));
    },

    setPendingRequest(sessionId: string, request: PendingRequest | null): void {
      setState(setOrRemove(state, "pendingRequestsBySession", sessionId, request ?? undefined));
    },

    setQueuedGuidance(sessionId: string, items: readonly GuidanceItem[]): void {
      setState(setOrRemove(state, "queuedGuidanceBySession", sessionId, items.length > 0 ? items : undefined));
    },

    appendQueuedGuidance(sessionId: string, text: string): void {
      if (!text) return;
      const item: GuidanceItem = {
        id: `${LOCAL_GUIDANCE_PREFIX}${now()}-${randomBase36(6, random)}`,
        client_message_id: "",
        text,
      };
      const items = state.queuedGuidanceBySession[sessionId] ?? [];
      setState(setOrRemove(state, "queuedGuidanceBySession", sessionId, [...items, item]));
    },

    removeQueuedGuidance(sessionId: string, id: string): void {
      const items = state.queuedGuidanceBySession[sessionId];
      if (!items || !items.some((item) => item.id === id)) return;
      const rest = items.filter((item) => item.id !== id);
      setState(setOrRemove(state, "queuedGuidanceBySession", sessionId, rest.length > 0 ? rest : undefined));
    },

    upsertRuntimeAssistantTurn(sessionId: string, chunk: StreamChunk): void {
      setState(mapNodes(state, sessionId, (list) => upsertRuntimeAssistantTurn(list, sessionId, chunk, translate)));
    },

    upsertRuntimeToolMessage(sessionId: string, event: ChatToolCallEvent): void {
      setState(mapNodes(state, sessionId, (list) => upsertRuntimeToolNode(list, sessionId, event, translate)));
    },

    upsertLocalUserMessage(sessionId: string, node: UserMessageNode): void {
      setState(mapNodes(state, sessionId, (list) => upsertLocalUserNode(list, node)));
    },

    removeRuntimeNodesByMessageIds(sessionId: string, ids: Iterable<string>): void {
      const set = new Set([...ids].filter(Boolean));
      setState(mapNodes(state, sessionId, (list) => removeRuntimeNodesByMessageIds(list, set)));
    },

    removeLocalUserMessagesByClientMessageIds(sessionId: string, ids: Iterable<string>): void {
      const set = new Set([...ids].map((id) => id.trim()).filter(Boolean));
      setState(mapNodes(state, sessionId, (list) => removeLocalUserNodesByClientMessageIds(list, set)));
    },

    clearWaitingApprovalRuntimeToolMessages(sessionId: string): void {
      setState(mapNodes(state, sessionId, clearWaitingApprovalToolNodes));
    },

    clearRuntimeAssistantTurns(sessionId: string, messageId?: string): void {
      setState(mapNodes(state, sessionId, (list) => clearRuntimeAssistantTurns(list, messageId)));
    },

    clearEmptyRuntimeAssistantTurns(sessionId: string): void {
      setState(mapNodes(state, sessionId, clearEmptyRuntimeAssistantTurns));
    },

    hideUserMessage(sessionId: string, nodeId: string): void {
      const hidden = state.deletedMessageIdsBySession[sessionId] ?? [];
      let next = hidden.includes(nodeId)
        ? state
        : setOrRemove(state, "deletedMessageIdsBySession", sessionId, [...hidden, nodeId]);
      next = mapNodes(next, sessionId, (list) => {
        const kept = list.filter((node) => node.id !== nodeId);
        return kept.length === list.length ? list : kept;
      });
      setState(next);
    },

    clearSessionMessages(sessionId: string): void {
      const hidden = state.deletedMessageIdsBySession[sessionId];
      const nodes = state.localTimelineNodesBySession[sessionId];
      let next = state;
      if (!hidden || hidden.length > 0) next = setOrRemove(next, "deletedMessageIdsBySession", sessionId, []);
      if (!nodes || nodes.length > 0) next = setOrRemove(next, "localTimelineNodesBySession", sessionId, []);
      setState(next);
    },

    enqueueStatusNotice(sessionId: string, input: StatusNoticeInput): void {
      if (!input.message && !input.chatNotice && !input.channelError) return;
      const defaultLabel =
        input.chatNotice || input.channelError
          ? ""
          : input.tone === "error"
            ? translate("sessions.tool.statusExecutionFailed")
            : translate("sessions.notice.currentProgress");
      const at = now();
      const candidate: StatusNotice = {
        id: noticeId(sessionId),
        title: input.title || defaultLabel,
        message: input.message ?? "",
        metaLabel: input.metaLabel || defaultLabel,
        tone: input.tone ?? "default",
        variant: input.variant ?? "system",
        runtimeStatus: input.runtimeStatus ?? "final",
        persistUntilNextRun: input.persistUntilNextRun ?? false,
        dismissAt: input.autoDismissAfterMs !== undefined ? at + input.autoDismissAfterMs + NOTICE_FADE_MS : null,
      };
      if (input.chatNotice) candidate.chatNotice = input.chatNotice;
      if (input.channelError) candidate.channelError = input.channelError;
      if (input.actionLabel !== undefined) candidate.actionLabel = input.actionLabel;
      if (input.actionSessionId !== undefined) candidate.actionSessionId = input.actionSessionId;

      const notices = state.statusNoticesBySession[sessionId] ?? [];
      const [newest, ...older] = notices;
      if (newest && sameNotice(newest, candidate)) return;
      const superseded: StatusNotice | undefined =
        newest && newest.dismissAt === null
          ? { ...newest, dismissAt: at + SUPERSEDED_NOTICE_MS + NOTICE_FADE_MS, runtimeStatus: "final" }
          : newest;
      const list = [candidate, ...(superseded ? [superseded] : []), ...older].slice(0, MAX_STATUS_NOTICES);
      setState(setOrRemove(state, "statusNoticesBySession", sessionId, list));
    },

    /** A channel notice: final codes fade after 3 s, compression has its own variant. */
    enqueueChatNotice(sessionId: string, code: NoticeCode, data: NoticeData): void {
      const final = FINAL_NOTICE_CODES.has(code);
      store.enqueueStatusNotice(sessionId, {
        tone: "default",
        chatNotice: { code, data },
        runtimeStatus: final ? "final" : "active",
        variant: code === "context_compressing" ? "context_compression" : "system",
        ...(final ? { autoDismissAfterMs: FINAL_NOTICE_DISMISS_MS } : {}),
      });
    },

    beginStatusNoticeDismissal(sessionId: string): void {
      const notices = state.statusNoticesBySession[sessionId];
      const newest = notices?.[0];
      if (!notices || !newest || newest.persistUntilNextRun || newest.dismissAt !== null) return;
      const scheduled: StatusNotice = {
        ...newest,
        dismissAt: now() + SUPERSEDED_NOTICE_MS + NOTICE_FADE_MS,
        runtimeStatus: "final",
      };
      setState(setOrRemove(state, "statusNoticesBySession", sessionId, [scheduled, ...notices.slice(1)]));
    },

    dismissStatusNotice(sessionId: string, id: string): void {
      const notices = state.statusNoticesBySession[sessionId];
      if (!notices || !notices.some((notice) => notice.id === id)) return;
      const rest = notices.filter((notice) => notice.id !== id);
      setState(setOrRemove(state, "statusNoticesBySession", sessionId, rest.length > 0 ? rest : undefined));
    },

    clearStatusNotices(sessionId: string): void {
      setState(setOrRemove(state, "statusNoticesBySession", sessionId, undefined));
    },

    clearSessionRuntimeOverlays(): void {
      let next = field(state, "runtimeStatusBySession", Object.keys(state.runtimeStatusBySession).length ? {} : state.runtimeStatusBySession);
      next = field(next, "lastRoundStatusBySession", Object.keys(next.lastRoundStatusBySession).length ? {} : next.lastRoundStatusBySession);
      setState(next);
    },

    resetSessionRuntimeState(sessionId: string): void {
      let next = state;
      for (const name of MAP_FIELDS) {
        if (name !== "deletedMessageIdsBySession") next = setOrRemove(next, name, sessionId, undefined);
      }
      setState(next);
    },

    removeSessionState(sessionId: string): void {
      let next = state;
      for (const name of MAP_FIELDS) next = setOrRemove(next, name, sessionId, undefined);
      setState(next);
    },

    bumpComposerResetVersion(): void {
      setState({ ...state, composerResetVersion: state.composerResetVersion + 1 });
    },
  };
  return store;
}

export type SessionRuntimeStore = ReturnType<typeof createSessionRuntimeStore>;

/** The page's store, emptied on every change of sign-in state. */
export const sessionRuntimeStore: SessionRuntimeStore = createSessionRuntimeStore();
registerAuthResetHook("reset-stores", () => sessionRuntimeStore.reset());
