// The session runtime store: the live layer over the stored session data, keyed by session id.
// It is made of slices, each owned by the part of the workspace that uses it and each changed
// only through its own reducer: the runtime status (store/runtime-slice), the timeline's live
// nodes and hidden nodes (store/timeline-slice), the composer's queued guidance and reset counter
// (store/composer-slice), the agent's open requests (store/requests-slice) and the status notices
// (store/notices-slice). The operations below only build actions for them. Every reducer returns
// the previous objects when nothing changes, so a view selecting one field redraws only when it
// changes.
import { t as consoleTranslate } from "@orvane/business/i18n/instance";
import type { SessionId } from "@orvane/business/validation/ids";
import { registerAuthResetHook } from "@/boot/auth-reset-hooks";
import type {
  ApprovalRequest,
  ChatToolCallEvent,
  GuidanceItem,
  NoticeCode,
  NoticeData,
  PendingRequest,
} from "./channel-protocol";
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
import { emptyComposerSlice, reduceComposer, type ComposerAction, type ComposerSlice } from "./store/composer-slice";
import {
  emptyNoticesSlice,
  reduceNotices,
  type NoticeRuntimeStatus,
  type NoticesAction,
  type NoticesSlice,
  type NoticeTone,
  type NoticeVariant,
  type StatusNotice,
} from "./store/notices-slice";
import { emptyRequestsSlice, reduceRequests, type RequestsAction, type RequestsSlice } from "./store/requests-slice";
import { emptyRuntimeSlice, reduceRuntime, type RuntimeAction, type RuntimeSlice } from "./store/runtime-slice";
import { emptyTimelineSlice, reduceTimeline, type TimelineAction, type TimelineSlice } from "./store/timeline-slice";

export type { NoticeRuntimeStatus, NoticeTone, NoticeVariant, StatusNotice };
export { MAX_STATUS_NOTICES, NOTICE_FADE_MS, SUPERSEDED_NOTICE_MS } from "./store/notices-slice";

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

/** The store's state as views read it: every slice's fields side by side. */
export type SessionRuntimeState = RuntimeSlice & TimelineSlice & ComposerSlice & RequestsSlice & NoticesSlice;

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

const FINAL_NOTICE_CODES = new Set<NoticeCode>([
  "final_response_ready",
  "session_command_completed",
  "session_target_switched",
]);
const FINAL_NOTICE_DISMISS_MS = 3000;
const NOTICE_FADE = 600;

interface Slices {
  runtime: RuntimeSlice;
  timeline: TimelineSlice;
  composer: ComposerSlice;
  requests: RequestsSlice;
  notices: NoticesSlice;
}

const emptySlices = (): Slices => ({
  runtime: emptyRuntimeSlice(),
  timeline: emptyTimelineSlice(),
  composer: emptyComposerSlice(),
  requests: emptyRequestsSlice(),
  notices: emptyNoticesSlice(),
});

const flatten = (slices: Slices): SessionRuntimeState => ({
  ...slices.runtime,
  ...slices.timeline,
  ...slices.composer,
  ...slices.requests,
  ...slices.notices,
});

export function emptySessionRuntimeState(): SessionRuntimeState {
  return flatten(emptySlices());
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

/** One change for one slice; a batch of them is applied with one notification. */
type Change =
  | { slice: "runtime"; action: RuntimeAction }
  | { slice: "timeline"; action: TimelineAction }
  | { slice: "composer"; action: ComposerAction }
  | { slice: "requests"; action: RequestsAction }
  | { slice: "notices"; action: NoticesAction };

function applyChange(slices: Slices, change: Change): Slices {
  switch (change.slice) {
    case "runtime": {
      const next = reduceRuntime(slices.runtime, change.action);
      return next === slices.runtime ? slices : { ...slices, runtime: next };
    }
    case "timeline": {
      const next = reduceTimeline(slices.timeline, change.action);
      return next === slices.timeline ? slices : { ...slices, timeline: next };
    }
    case "composer": {
      const next = reduceComposer(slices.composer, change.action);
      return next === slices.composer ? slices : { ...slices, composer: next };
    }
    case "requests": {
      const next = reduceRequests(slices.requests, change.action);
      return next === slices.requests ? slices : { ...slices, requests: next };
    }
    case "notices": {
      const next = reduceNotices(slices.notices, change.action);
      return next === slices.notices ? slices : { ...slices, notices: next };
    }
  }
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
  const notAnswered = (item: GuidanceItem) =>
    options.syncing || !item.client_message_id || !options.inHistory(item.client_message_id);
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
  let slices = emptySlices();
  let state = flatten(slices);
  const listeners = new Set<() => void>();

  /** Applies the changes in order and tells the listeners once, when anything changed. */
  function commit(...changes: Change[]): void {
    let next = slices;
    for (const change of changes) next = applyChange(next, change);
    if (next === slices) return;
    slices = next;
    state = flatten(slices);
    for (const listener of [...listeners]) listener();
  }

  const nodes = (sessionId: string, change: (list: readonly TimelineNode[]) => readonly TimelineNode[]): Change => ({
    slice: "timeline",
    action: { type: "nodes", sessionId, change },
  });

  function patchChanges(sessionId: string, patch: RuntimePatch): Change[] {
    const changes: Change[] = [];
    if (patch.runtimeStatus !== undefined)
      changes.push({ slice: "runtime", action: { type: "status", sessionId, status: patch.runtimeStatus } });
    if (patch.processing !== undefined)
      changes.push({ slice: "runtime", action: { type: "processing", sessionId, on: patch.processing } });
    if (patch.approvalRequest !== undefined) {
      changes.push({ slice: "requests", action: { type: "approval", sessionId, request: patch.approvalRequest } });
    }
    if (patch.pendingRequest !== undefined)
      changes.push({ slice: "requests", action: { type: "pending", sessionId, request: patch.pendingRequest } });
    if (patch.queuedGuidance !== undefined)
      changes.push({ slice: "composer", action: { type: "guidance", sessionId, items: patch.queuedGuidance } });
    if (patch.clearWaitingApprovalToolMessages) changes.push(nodes(sessionId, clearWaitingApprovalToolNodes));
    if (patch.clearRuntimeAssistantTurns) {
      changes.push(nodes(sessionId, (list) => clearRuntimeAssistantTurns(list, patch.clearRuntimeAssistantMessageId)));
    }
    return changes;
  }

  const dropSession = (sessionId: string, keepHidden: boolean): Change[] => [
    { slice: "runtime", action: { type: "drop", sessionId } },
    { slice: "requests", action: { type: "drop", sessionId } },
    { slice: "composer", action: { type: "drop", sessionId } },
    { slice: "timeline", action: { type: "drop", sessionId, keepHidden } },
    { slice: "notices", action: { type: "clear", sessionId } },
  ];

  const store = {
    getState: (): SessionRuntimeState => state,

    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    /** Empties every slice; done on every change of sign-in state. */
    reset(): void {
      const empty = emptySessionRuntimeState();
      const isEmpty = (Object.keys(empty) as (keyof SessionRuntimeState)[]).every((key) =>
        typeof state[key] === "number" ? state[key] === 0 : Object.keys(state[key] as object).length === 0,
      );
      if (isEmpty) return;
      slices = emptySlices();
      state = flatten(slices);
      for (const listener of [...listeners]) listener();
    },

    applyRuntimePatch(sessionId: string, patch: RuntimePatch): void {
      commit(...patchChanges(sessionId, patch));
    },

    setSessionRuntimeStatus(sessionId: string, status: string, lastRoundStatus: string): void {
      commit({ slice: "runtime", action: { type: "session-status", sessionId, status, lastRoundStatus } });
    },

    setRuntimeStatus(sessionId: string, status: string): void {
      commit({ slice: "runtime", action: { type: "status", sessionId, status } });
    },

    setProcessingSession(sessionId: string, processing: boolean): void {
      commit({ slice: "runtime", action: { type: "processing", sessionId, on: processing } });
    },

    setContextCompressingSession(sessionId: string, compressing: boolean): void {
      commit({ slice: "runtime", action: { type: "compressing", sessionId, on: compressing } });
    },

    setApprovalRequest(sessionId: string, request: ApprovalRequest | null): void {
      commit({ slice: "requests", action: { type: "approval", sessionId, request } });
    },

    setPendingRequest(sessionId: string, request: PendingRequest | null): void {
      commit({ slice: "requests", action: { type: "pending", sessionId, request } });
    },

    setQueuedGuidance(sessionId: string, items: readonly GuidanceItem[]): void {
      commit({ slice: "composer", action: { type: "guidance", sessionId, items } });
    },

    appendQueuedGuidance(sessionId: string, text: string): void {
      if (!text) return;
      const item: GuidanceItem = {
        id: `${LOCAL_GUIDANCE_PREFIX}${now()}-${randomBase36(6, random)}`,
        client_message_id: "",
        text,
      };
      commit({ slice: "composer", action: { type: "append-guidance", sessionId, item } });
    },

    removeQueuedGuidance(sessionId: string, id: string): void {
      commit({ slice: "composer", action: { type: "remove-guidance", sessionId, id } });
    },

    upsertRuntimeAssistantTurn(sessionId: SessionId, chunk: StreamChunk): void {
      commit(nodes(sessionId, (list) => upsertRuntimeAssistantTurn(list, sessionId, chunk, translate)));
    },

    upsertRuntimeToolMessage(sessionId: SessionId, event: ChatToolCallEvent): void {
      commit(nodes(sessionId, (list) => upsertRuntimeToolNode(list, sessionId, event, translate)));
    },

    upsertLocalUserMessage(sessionId: string, node: UserMessageNode): void {
      commit(nodes(sessionId, (list) => upsertLocalUserNode(list, node)));
    },

    removeRuntimeNodesByMessageIds(sessionId: string, ids: Iterable<string>): void {
      const set = new Set([...ids].filter(Boolean));
      commit(nodes(sessionId, (list) => removeRuntimeNodesByMessageIds(list, set)));
    },

    removeLocalUserMessagesByClientMessageIds(sessionId: string, ids: Iterable<string>): void {
      const set = new Set([...ids].map((id) => id.trim()).filter(Boolean));
      commit(nodes(sessionId, (list) => removeLocalUserNodesByClientMessageIds(list, set)));
    },

    clearWaitingApprovalRuntimeToolMessages(sessionId: string): void {
      commit(nodes(sessionId, clearWaitingApprovalToolNodes));
    },

    clearRuntimeAssistantTurns(sessionId: string, messageId?: string): void {
      commit(nodes(sessionId, (list) => clearRuntimeAssistantTurns(list, messageId)));
    },

    clearEmptyRuntimeAssistantTurns(sessionId: string): void {
      commit(nodes(sessionId, clearEmptyRuntimeAssistantTurns));
    },

    hideUserMessage(sessionId: string, nodeId: string): void {
      commit({ slice: "timeline", action: { type: "hide", sessionId, nodeId } });
    },

    clearSessionMessages(sessionId: string): void {
      commit({ slice: "timeline", action: { type: "clear-session", sessionId } });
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
      const notice: StatusNotice = {
        id: `${sessionId}:status-notice:${at}:${randomBase36(6, random)}`,
        title: input.title || defaultLabel,
        message: input.message ?? "",
        metaLabel: input.metaLabel || defaultLabel,
        tone: input.tone ?? "default",
        variant: input.variant ?? "system",
        runtimeStatus: input.runtimeStatus ?? "final",
        persistUntilNextRun: input.persistUntilNextRun ?? false,
        dismissAt: input.autoDismissAfterMs !== undefined ? at + input.autoDismissAfterMs + NOTICE_FADE : null,
      };
      if (input.chatNotice) notice.chatNotice = input.chatNotice;
      if (input.channelError) notice.channelError = input.channelError;
      if (input.actionLabel !== undefined) notice.actionLabel = input.actionLabel;
      if (input.actionSessionId !== undefined) notice.actionSessionId = input.actionSessionId;
      commit({ slice: "notices", action: { type: "enqueue", sessionId, notice, at } });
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
      commit({ slice: "notices", action: { type: "begin-dismissal", sessionId, at: now() } });
    },

    dismissStatusNotice(sessionId: string, id: string): void {
      commit({ slice: "notices", action: { type: "dismiss", sessionId, id } });
    },

    clearStatusNotices(sessionId: string): void {
      commit({ slice: "notices", action: { type: "clear", sessionId } });
    },

    clearSessionRuntimeOverlays(): void {
      commit({ slice: "runtime", action: { type: "clear-overlays" } });
    },

    /** Drops the session's entries in every slice except the hidden nodes. */
    resetSessionRuntimeState(sessionId: string): void {
      commit(...dropSession(sessionId, true));
    },

    removeSessionState(sessionId: string): void {
      commit(...dropSession(sessionId, false));
    },

    bumpComposerResetVersion(): void {
      commit({ slice: "composer", action: { type: "bump-reset" } });
    },
  };
  return store;
}

export type SessionRuntimeStore = ReturnType<typeof createSessionRuntimeStore>;

/** The page's store, emptied on every change of sign-in state. */
export const sessionRuntimeStore: SessionRuntimeStore = createSessionRuntimeStore();
registerAuthResetHook("reset-stores", () => sessionRuntimeStore.reset());
