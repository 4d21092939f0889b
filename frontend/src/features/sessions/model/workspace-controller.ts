// The session workspace's controller: which session the channel is bound to, the sync requests
// that keep its history complete (catch-up, follow-up while busy, the awaited answer, gap
// recovery, clear-history bookkeeping), and how each channel event changes the runtime store and
// the message cache. It holds no view; the page drives it and reads its small page state.
import type { ChannelEvent, PendingRequest, StreamChunkPayload } from "../channel-protocol";
import { compareMessageIds, type SessionMessage } from "../session-message";
import { historyHasUserClientId, streamChunkFromPayload } from "../session-timeline-mapper";
import type { Translate } from "../timeline-node";
import { reconcileQueuedGuidance, type SessionRuntimeStore } from "../workspace-store";
import type { MessageCache } from "./message-cache";
import { isFinalStatus, isSettledStatus, normaliseRuntimeStatus } from "./runtime-status";
import { isRealSessionId } from "./session-record";
import { NO_MESSAGE, NO_SESSION, type MessageId, type SessionId } from "@orvane/business/validation/ids";

export const CHUNK_BUFFER_MS = 100;
export const FOLLOW_UP_SYNC_MS = 2500;

const PLAN_TOOLS = new Set(["plan_read", "plan_create", "task_start", "task_complete", "task_edit"]);

export interface WorkspaceChannel {
  start(sessionId: SessionId): Promise<void>;
  stop(): void;
  subscribe(listener: (event: ChannelEvent) => void): () => void;
  sendSessionSyncRequest(sessionId: SessionId, lastMessageId: MessageId): Promise<void>;
}

export interface WorkspaceControllerDeps {
  channel: WorkspaceChannel;
  store: SessionRuntimeStore;
  messages: MessageCache;
  t: Translate;
  refreshSessionLists(): void;
  /** marks the plan entries (of one session, or all) and the session's meta stale */
  refreshPlanState(sessionId?: SessionId): void;
  /** the session record's stored status (used when the store has none) */
  recordStatus(sessionId: SessionId): string;
  /** the parent of a session, from its record or meta */
  parentSessionId(sessionId: SessionId): SessionId;
  focusComposer(): void;
}

/** Page state the view reads (the rest lives in the runtime store and the cache). */
export interface WorkspacePageState {
  selectedSessionId: string;
  connectionRetrying: boolean;
  /** sessions whose first sync since selection has ended */
  firstSyncEnded: ReadonlySet<SessionId>;
  interrupting: ReadonlySet<SessionId>;
  compressInFlight: ReadonlySet<SessionId>;
}

/** The fingerprint of a pending request: its answerable fields in a fixed key order. */
export function pendingRequestFingerprint(request: PendingRequest): string {
  const { cancel_label, confirm_label, detail, fields, kind, options, payload, session_id, summary } = request;
  return JSON.stringify({ cancel_label, confirm_label, detail, fields, kind, options, payload, session_id, summary });
}

const lastById = (messages: readonly SessionMessage[]) =>
  messages.reduce((last, m) => (!last || compareMessageIds(m.id, last) > 0 ? m.id : last), NO_MESSAGE);

export class WorkspaceController {
  private selected: SessionId = NO_SESSION;
  private readonly cursor = new Map<SessionId, MessageId>();
  private readonly syncing = new Set<SessionId>();
  private readonly clearPending = new Set<SessionId>();
  private readonly clearedIds = new Map<SessionId, Set<MessageId>>();
  private readonly awaited = new Map<SessionId, MessageId>();
  private readonly awaitedSynced = new Set<MessageId>();
  private readonly gapRequested = new Map<SessionId, string>();
  private readonly gapIds = new Map<SessionId, Set<MessageId>>();
  private readonly baseline = new Map<SessionId, MessageId>();
  private readonly postReconnect = new Set<SessionId>();
  private readonly lastReplied = new Map<SessionId, string>();
  /** sessions deleted here or elsewhere: what the channel still says about them is dropped */
  private readonly removed = new Set<SessionId>();
  /** the ids of the last session list, to see which ones another window deleted */
  private listed: ReadonlySet<SessionId> | null = null;
  private readonly chunks = new Map<
    string,
    { sessionId: SessionId; payload: StreamChunkPayload; timer: ReturnType<typeof setTimeout> }
  >();
  private followUp: ReturnType<typeof setTimeout> | null = null;
  private reconnectSeen = false;
  private supplementTarget = "";
  private state: WorkspacePageState = {
    selectedSessionId: NO_SESSION,
    connectionRetrying: false,
    firstSyncEnded: new Set(),
    interrupting: new Set(),
    compressInFlight: new Set(),
  };
  private readonly listeners = new Set<() => void>();
  private unsubscribe: (() => void) | null = null;

  constructor(private readonly deps: WorkspaceControllerDeps) {}

  /* ------------------------------------------------------------ page state */

  getState = (): WorkspacePageState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<WorkspacePageState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  private withMember(
    name: "firstSyncEnded" | "interrupting" | "compressInFlight",
    id: SessionId,
    present: boolean,
  ): void {
    const current = this.state[name];
    if (current.has(id) === present) return;
    const next = new Set(current);
    if (present) next.add(id);
    else next.delete(id);
    this.update({ [name]: next });
  }

  /* ------------------------------------------------------------- lifecycle */

  /** Listens to the channel while the workspace is mounted. */
  mount(): () => void {
    this.unsubscribe = this.deps.channel.subscribe((event) => this.handle(event));
    return () => this.unmount();
  }

  private unmount(): void {
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.leave();
    for (const entry of this.chunks.values()) clearTimeout(entry.timer);
    this.chunks.clear();
  }

  /** Binds the channel to the selected session (or unbinds it when none is real). */
  select(sessionId: SessionId): void {
    if (sessionId === this.selected) return;
    this.leave();
    this.selected = sessionId;
    this.update({ selectedSessionId: sessionId });
    if (!isRealSessionId(sessionId)) return;
    this.deps.channel.start(sessionId).catch(() => this.update({ connectionRetrying: true }));
    this.requestSync(sessionId);
  }

  private leave(): void {
    const previous = this.selected;
    this.cancelFollowUp();
    if (this.state.connectionRetrying) this.update({ connectionRetrying: false });
    if (previous) {
      this.syncing.delete(previous);
      this.clearPending.delete(previous);
      this.postReconnect.delete(previous);
      this.withMember("firstSyncEnded", previous, false);
      this.deps.channel.stop();
    }
    this.selected = NO_SESSION;
  }

  /* ----------------------------------------------------------------- syncs */

  /** The cursor of a catch-up: empty when nothing of the session is held any more. */
  private catchUpCursor(sessionId: SessionId): MessageId {
    const cursor = this.cursor.get(sessionId) ?? NO_MESSAGE;
    if (!cursor) return NO_MESSAGE;
    const hasNodes = (this.deps.store.getState().localTimelineNodesBySession[sessionId]?.length ?? 0) > 0;
    return hasNodes || this.deps.messages.timeline(sessionId) ? cursor : NO_MESSAGE;
  }

  /** Asks for the messages after the cursor; nothing when the session is not real or a sync is outstanding. */
  requestSync(sessionId: SessionId, cursor?: MessageId): boolean {
    if (!isRealSessionId(sessionId) || this.syncing.has(sessionId)) return false;
    this.cancelFollowUp();
    this.syncing.add(sessionId);
    const from = cursor ?? this.catchUpCursor(sessionId);
    this.deps.channel.sendSessionSyncRequest(sessionId, from).catch(() => {
      this.syncing.delete(sessionId);
    });
    return true;
  }

  isSyncing(sessionId: SessionId): boolean {
    return this.syncing.has(sessionId);
  }

  historyCursor(sessionId: SessionId): string {
    return this.cursor.get(sessionId) ?? NO_MESSAGE;
  }

  private busy(sessionId: SessionId): boolean {
    const s = this.deps.store.getState();
    const status = s.runtimeStatusBySession[sessionId] ?? normaliseRuntimeStatus(this.deps.recordStatus(sessionId));
    return (
      !!s.processingSessions[sessionId] ||
      status === "running" ||
      status === "guidance_queued" ||
      status === "compressing"
    );
  }

  private scheduleFollowUp(sessionId: SessionId): void {
    if (sessionId !== this.selected || !this.busy(sessionId)) return;
    this.cancelFollowUp();
    this.followUp = setTimeout(() => {
      this.followUp = null;
      if (this.selected === sessionId) this.requestSync(sessionId, this.cursor.get(sessionId) ?? NO_MESSAGE);
    }, FOLLOW_UP_SYNC_MS);
  }

  private cancelFollowUp(): void {
    if (this.followUp !== null) clearTimeout(this.followUp);
    this.followUp = null;
  }

  /** Runtime tool nodes the server says it has sent but the history lacks: one full sync per such set. */
  private recoverGap(sessionId: SessionId, lastId: MessageId): void {
    if (!lastId) return;
    const nodes = this.deps.store.getState().localTimelineNodesBySession[sessionId] ?? [];
    const missing = nodes
      .filter((n) => n.kind === "tool_message" && n.source === "runtime")
      .map((n) => n.rawMessage.id)
      .filter((id) => id && compareMessageIds(id, lastId) <= 0 && !this.deps.messages.has(sessionId, id))
      .sort(compareMessageIds);
    if (missing.length === 0) return;
    const key = `${lastId}:${missing.join(",")}`;
    if (key === this.gapRequested.get(sessionId) || this.syncing.has(sessionId)) return;
    this.gapRequested.set(sessionId, key);
    this.gapIds.set(sessionId, new Set(missing));
    this.requestSync(sessionId, NO_MESSAGE);
  }

  /* --------------------------------------------------------- user actions */

  /** "/refresh_messages" and the Refresh of the message error state: reload the session from scratch. */
  reloadSession(sessionId: SessionId): void {
    this.deps.store.clearSessionMessages(sessionId);
    this.cursor.delete(sessionId);
    this.deps.messages.drop(sessionId);
    if (this.syncing.has(sessionId)) this.clearPending.add(sessionId);
    else this.requestSync(sessionId, NO_MESSAGE);
  }

  /** Bookkeeping after the server cleared the session's history. */
  historyCleared(sessionId: SessionId, cachedIds: Iterable<MessageId>): void {
    this.clearedIds.set(sessionId, new Set(cachedIds));
    this.deps.store.resetSessionRuntimeState(sessionId);
    this.deps.store.clearSessionMessages(sessionId);
    this.cursor.set(sessionId, NO_MESSAGE);
    if (this.syncing.has(sessionId)) this.clearPending.add(sessionId);
    this.deps.messages.setEmpty(sessionId);
  }

  sessionRemoved(sessionId: SessionId): void {
    this.removed.add(sessionId);
    for (const [key, entry] of [...this.chunks]) {
      if (entry.sessionId !== sessionId) continue;
      clearTimeout(entry.timer);
      this.chunks.delete(key);
    }
    this.deps.store.removeSessionState(sessionId);
    this.cursor.delete(sessionId);
    this.deps.messages.drop(sessionId);
  }

  /** A new session list: a session the previous one held and this one lacks was deleted elsewhere. */
  sessionsListed(ids: Iterable<SessionId>): void {
    const next = new Set(ids);
    const previous = this.listed;
    this.listed = next;
    // a session listed again (an older answer had left it out) is heard again
    for (const id of next) this.removed.delete(id);
    if (!previous) return;
    for (const id of previous) if (!next.has(id)) this.sessionRemoved(id);
  }

  setInterrupting(sessionId: SessionId, on: boolean): void {
    this.withMember("interrupting", sessionId, on);
  }

  setCompressInFlight(sessionId: SessionId, on: boolean): void {
    this.withMember("compressInFlight", sessionId, on);
  }

  rememberReplied(sessionId: SessionId, request: PendingRequest | null): void {
    if (request) this.lastReplied.set(sessionId, pendingRequestFingerprint(request));
    else this.lastReplied.delete(sessionId);
  }

  setSupplementTarget(sessionId: SessionId): void {
    this.supplementTarget = sessionId;
  }

  /** The page became visible again: stored statuses may be old. */
  pageShown(): void {
    this.deps.store.clearSessionRuntimeOverlays();
    this.deps.refreshSessionLists();
  }

  /* ---------------------------------------------------------------- events */

  handle(event: ChannelEvent): void {
    // A request, status or message for a deleted session would be stored and never shown.
    const about =
      "sessionId" in event ? event.sessionId : event.type === "chat_stream_chunk" ? event.payload.session_id : "";
    if (about && this.removed.has(about)) return;
    switch (event.type) {
      case "connection_state":
        this.reconnectSeen = true;
        this.update({ connectionRetrying: true });
        return;
      case "connected":
        if (this.state.connectionRetrying) this.update({ connectionRetrying: false });
        if (this.reconnectSeen) {
          this.reconnectSeen = false;
          if (this.selected) this.postReconnect.add(this.selected);
          this.deps.store.clearSessionRuntimeOverlays();
          this.deps.refreshSessionLists();
        }
        if (this.selected) this.requestSync(this.selected);
        return;
      case "chat_stream_chunk":
        this.bufferChunk(event.payload);
        return;
      case "chat_tool_call":
        return this.onToolCall(event);
      case "chat_runtime":
        return this.onChatRuntime(event);
      case "session_runtime":
        return this.onSessionRuntime(event);
      case "pending_request":
        return this.onPendingRequest(event.sessionId, event.request);
      case "approval_request":
        this.flushChunks(event.sessionId);
        this.deps.store.setContextCompressingSession(event.sessionId, false);
        this.deps.store.applyRuntimePatch(event.sessionId, {
          approvalRequest: event.request,
          processing: false,
          runtimeStatus: "waiting_approval",
        });
        return;
      case "chat_guidance": {
        const current = this.deps.store.getState().queuedGuidanceBySession[event.sessionId] ?? [];
        const timeline = this.deps.messages.timeline(event.sessionId);
        this.deps.store.setQueuedGuidance(
          event.sessionId,
          reconcileQueuedGuidance(event.items, current, {
            syncing: this.syncing.has(event.sessionId),
            inHistory: (clientId) => !!timeline && historyHasUserClientId(timeline, clientId),
          }),
        );
        return;
      }
      case "chat_notice":
        this.deps.store.enqueueChatNotice(event.sessionId, event.code, event.data);
        return;
      case "session_sync_message":
        return this.onSyncBatch(event.sessionId, event.messages);
      case "session_sync_end":
        return this.onSyncEnd(event.sessionId, event.lastMessageId);
      case "error":
        return this.onError(event.sessionId, event.code, event.message);
    }
  }

  private bufferChunk(payload: StreamChunkPayload): void {
    const key = `${payload.session_id}\u0000${payload.message_id}`;
    const previous = this.chunks.get(key);
    if (previous) clearTimeout(previous.timer);
    const timer = setTimeout(() => {
      this.chunks.delete(key);
      this.applyChunk(payload);
    }, CHUNK_BUFFER_MS);
    this.chunks.set(key, { sessionId: payload.session_id, payload, timer });
  }

  /** Applies the session's buffered chunks now, so text never lands after what followed it. */
  flushChunks(sessionId: SessionId): void {
    for (const [key, entry] of [...this.chunks]) {
      if (entry.sessionId !== sessionId) continue;
      clearTimeout(entry.timer);
      this.chunks.delete(key);
      this.applyChunk(entry.payload);
    }
  }

  private applyChunk(payload: StreamChunkPayload): void {
    const sessionId = payload.session_id;
    const { store, messages } = this.deps;
    if (payload.text || payload.reasoning_content) store.setProcessingSession(sessionId, true);
    const timeline = messages.timeline(sessionId);
    if (sessionId !== this.selected && !(timeline && timeline.messages.length > 0)) return;
    if (messages.has(sessionId, payload.message_id)) {
      store.removeRuntimeNodesByMessageIds(sessionId, [payload.message_id]);
      const stored = [...timeline!.messages].find((m) => m.id === payload.message_id)!;
      const text = payload.text || stored.content.text;
      const reasoning = payload.reasoning_content || stored.reasoning_content;
      if (text !== stored.content.text || reasoning !== stored.reasoning_content) {
        messages.merge(sessionId, [{ ...stored, content: { ...stored.content, text }, reasoning_content: reasoning }]);
      }
      return;
    }
    store.upsertRuntimeAssistantTurn(sessionId, streamChunkFromPayload(payload));
  }

  private onToolCall(event: Extract<ChannelEvent, { type: "chat_tool_call" }>): void {
    const { store } = this.deps;
    this.flushChunks(event.sessionId);
    if (event.status === "pending" || event.status === "running") store.setProcessingSession(event.sessionId, true);
    store.clearEmptyRuntimeAssistantTurns(event.sessionId);
    store.upsertRuntimeToolMessage(event.sessionId, event);
    if (event.status === "done" && event.refreshSessionList) this.deps.refreshSessionLists();
    if (event.status === "done" && event.refreshPlanState) this.deps.refreshPlanState(event.sessionId);
  }

  private onChatRuntime(event: Extract<ChannelEvent, { type: "chat_runtime" }>): void {
    const { store } = this.deps;
    const sessionId = event.sessionId;
    this.flushChunks(sessionId);
    const status = normaliseRuntimeStatus(event.status);
    store.setContextCompressingSession(sessionId, status === "compressing");
    const settled = isSettledStatus(status);
    const final = isFinalStatus(status);
    if (settled) this.withMember("interrupting", sessionId, false);
    const unstored = final ? this.unstoredAnswers(sessionId, event.assistantMessageId) : [];
    store.applyRuntimePatch(sessionId, {
      runtimeStatus: status,
      processing: !settled,
      clearWaitingApprovalToolMessages: status !== "waiting_approval",
      ...(final
        ? {
            approvalRequest: null,
            pendingRequest: null,
            clearRuntimeAssistantTurns: true,
            ...(event.assistantMessageId ? { clearRuntimeAssistantMessageId: event.assistantMessageId } : {}),
          }
        : {}),
    });
    if (!final) this.awaitAssistant(sessionId, event.assistantMessageId);
    if (event.refreshPlanState) this.deps.refreshPlanState(sessionId);
    if (final) {
      store.beginStatusNoticeDismissal(sessionId);
      this.deps.refreshSessionLists();
      this.deps.refreshPlanState(sessionId);
      if (sessionId === this.selected) this.cancelFollowUp();
      this.fetchUnstored(sessionId, unstored);
    }
    if (event.status === "interrupted" && sessionId === this.supplementTarget) {
      this.supplementTarget = "";
      store.enqueueStatusNotice(sessionId, { message: this.deps.t("sessions.notice.supplementAfterInterrupt") });
      if (sessionId === this.selected) this.deps.focusComposer();
    }
  }

  /** A running answer the history does not hold yet: one sync for it (after the outstanding one). */
  private awaitAssistant(sessionId: SessionId, messageId: MessageId): void {
    if (!messageId || this.awaitedSynced.has(messageId) || this.deps.messages.has(sessionId, messageId)) return;
    const nodes = this.deps.store.getState().localTimelineNodesBySession[sessionId] ?? [];
    if (nodes.some((n) => n.rawMessage.id === messageId)) return;
    this.awaited.set(sessionId, messageId);
    if (this.syncing.has(sessionId)) return;
    this.awaitedSynced.add(messageId);
    this.requestSync(sessionId, this.cursor.get(sessionId) ?? NO_MESSAGE);
  }

  private onSessionRuntime(event: Extract<ChannelEvent, { type: "session_runtime" }>): void {
    const { store } = this.deps;
    const status = normaliseRuntimeStatus(event.status);
    store.setSessionRuntimeStatus(event.sessionId, status, event.lastRoundStatus);
    if (!isFinalStatus(status)) return;
    const unstored = this.unstoredAnswers(event.sessionId, NO_MESSAGE);
    this.withMember("interrupting", event.sessionId, false);
    store.setContextCompressingSession(event.sessionId, false);
    store.applyRuntimePatch(event.sessionId, {
      approvalRequest: null,
      pendingRequest: null,
      clearRuntimeAssistantTurns: true,
      clearWaitingApprovalToolMessages: true,
      processing: false,
    });
    store.beginStatusNoticeDismissal(event.sessionId);
    if (event.sessionId === this.selected) this.cancelFollowUp();
    this.fetchUnstored(event.sessionId, unstored);
  }

  /** Live answers (the named one, or all) that the history does not hold yet. */
  private unstoredAnswers(sessionId: SessionId, messageId: MessageId): MessageId[] {
    const nodes = this.deps.store.getState().localTimelineNodesBySession[sessionId] ?? [];
    return nodes
      .filter(
        (n) => n.kind === "assistant_turn" && n.source === "runtime" && (!messageId || n.rawMessage.id === messageId),
      )
      .map((n) => n.rawMessage.id)
      .filter((id) => !this.deps.messages.has(sessionId, id));
  }

  /**
   * A final status takes the live answers away; one the history does not hold yet is asked for
   * at once (after the outstanding sync), so the answer never vanishes from the page.
   */
  private fetchUnstored(sessionId: SessionId, ids: MessageId[]): void {
    const wanted = ids.filter((id) => !this.awaitedSynced.has(id));
    if (wanted.length === 0 || !isRealSessionId(sessionId)) return;
    for (const id of wanted) this.awaitedSynced.add(id);
    if (this.syncing.has(sessionId)) this.awaited.set(sessionId, wanted[0]);
    else this.requestSync(sessionId, this.cursor.get(sessionId) ?? NO_MESSAGE);
  }

  private onPendingRequest(sessionId: SessionId, request: PendingRequest | null): void {
    const { store } = this.deps;
    if (!request) {
      store.applyRuntimePatch(sessionId, { approvalRequest: null, pendingRequest: null });
      return;
    }
    if (this.lastReplied.get(sessionId) === pendingRequestFingerprint(request)) return;
    this.lastReplied.delete(sessionId);
    store.setContextCompressingSession(sessionId, false);
    store.applyRuntimePatch(sessionId, {
      pendingRequest: request,
      processing: false,
      runtimeStatus: "waiting_pending",
    });
  }

  private onSyncBatch(sessionId: SessionId, incoming: readonly SessionMessage[]): void {
    if (this.clearPending.has(sessionId)) return;
    const { store, messages } = this.deps;
    this.flushChunks(sessionId);
    const cleared = this.clearedIds.get(sessionId);
    const batch = cleared ? incoming.filter((m) => !cleared.has(m.id)) : incoming;
    const ids = new Set(batch.map((m) => m.id));
    const awaitedId = this.awaited.get(sessionId);
    if (awaitedId !== undefined && ids.has(awaitedId)) this.awaited.delete(sessionId);

    const guidance = store.getState().queuedGuidanceBySession[sessionId] ?? [];
    if (guidance.length > 0) {
      const texts = guidance.map((item) => item.text.trim());
      const joined = texts.join("\n\n");
      const answered = batch.some((m) => {
        if (m.role.toLowerCase() !== "user") return false;
        const text = m.content.text.trim();
        return text === joined || texts.includes(text);
      });
      if (answered) store.setQueuedGuidance(sessionId, []);
    }

    if (!isRealSessionId(sessionId) || batch.length === 0) return;
    const clientIds = batch.map((m) => m.client_message_id?.trim() ?? "").filter(Boolean);
    store.removeLocalUserMessagesByClientMessageIds(sessionId, clientIds);
    messages.merge(sessionId, batch);
    if (batch.some((m) => m.role.toLowerCase() === "tool" && PLAN_TOOLS.has(m.name.replace(/^orvane_/, "")))) {
      this.deps.refreshPlanState(sessionId);
    }
    const lastId = lastById(batch);
    this.cursor.set(sessionId, lastId);
    store.removeRuntimeNodesByMessageIds(sessionId, ids);
    const gap = this.gapIds.get(sessionId);
    if (gap && [...gap].some((id) => ids.has(id))) {
      this.gapIds.delete(sessionId);
      this.gapRequested.delete(sessionId);
    }
    this.recoverGap(sessionId, lastId);
  }

  private onSyncEnd(sessionId: SessionId, lastMessageId: MessageId): void {
    if (this.clearPending.has(sessionId)) {
      this.clearPending.delete(sessionId);
      this.syncing.delete(sessionId);
      this.requestSync(sessionId, NO_MESSAGE);
      return;
    }
    this.cursor.set(sessionId, lastMessageId);
    this.syncing.delete(sessionId);
    if (!lastMessageId && !this.deps.messages.timeline(sessionId)) this.deps.messages.setEmpty(sessionId);
    if (sessionId === this.selected) this.withMember("firstSyncEnded", sessionId, true);

    if (this.postReconnect.has(sessionId)) {
      this.postReconnect.delete(sessionId);
      this.baseline.set(sessionId, lastMessageId);
    } else if (!this.baseline.has(sessionId)) {
      this.baseline.set(sessionId, lastMessageId);
    } else if (this.baseline.get(sessionId) !== lastMessageId && this.showsActivity(sessionId)) {
      this.baseline.set(sessionId, lastMessageId);
      this.deps.refreshSessionLists();
    }

    this.recoverGap(sessionId, lastMessageId);
    const awaited = this.awaited.get(sessionId);
    if (awaited && !this.syncing.has(sessionId)) {
      this.awaited.delete(sessionId);
      if (!this.deps.messages.has(sessionId, awaited)) {
        this.awaitedSynced.add(awaited);
        this.requestSync(sessionId, this.cursor.get(sessionId) ?? NO_MESSAGE);
        return;
      }
    }
    this.scheduleFollowUp(sessionId);
  }

  /** Any tool message, or any message with counted usage, in the cached history. */
  private showsActivity(sessionId: SessionId): boolean {
    const timeline = this.deps.messages.timeline(sessionId);
    if (!timeline) return false;
    for (const m of timeline.messages) {
      if (m.role.toLowerCase() === "tool") return true;
      const u = m.usage;
      if (u && (u.prompt_tokens > 0 || u.completion_tokens > 0 || u.total_tokens > 0 || u.tool_call_count > 0))
        return true;
    }
    return false;
  }

  private onError(sessionId: SessionId, code: string, message: string): void {
    if (!sessionId) return;
    const { store } = this.deps;
    this.flushChunks(sessionId);
    this.withMember("interrupting", sessionId, false);
    store.setProcessingSession(sessionId, false);
    if (code === "SESSION_SYNC_FAILED") {
      this.syncing.delete(sessionId);
      this.clearPending.delete(sessionId);
      this.postReconnect.delete(sessionId);
      this.scheduleFollowUp(sessionId);
    }
    if (sessionId !== this.selected) return;
    const parent = code === "CREATOR_SESSION_CLOSED" ? this.deps.parentSessionId(sessionId) : "";
    store.enqueueStatusNotice(sessionId, {
      tone: "error",
      channelError: { code, fallbackMessage: message },
      persistUntilNextRun: true,
      ...(parent ? { actionLabel: this.deps.t("sessions.closedCreator.action"), actionSessionId: parent } : {}),
    });
  }
}
