import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { approvalRequestSchema, type ChannelEvent, type PendingRequest } from "../channel-protocol";
import { readSessionMessage, type SessionMessage } from "../session-message";
import { createSessionRuntimeStore } from "../workspace-store";
import { createMessageCache } from "./message-cache";
import { WorkspaceController, type WorkspaceChannel } from "./workspace-controller";
import { mid, sid } from "../test-support/ids";
import { timelineNodeId } from "../timeline-node";

const t = (key: string) => key;
const S = sid("a1");

function message(id: string, role = "assistant", extra: Record<string, unknown> = {}): SessionMessage {
  return readSessionMessage({ id, session_id: S, role, name: "", content: `text ${id}`, ...extra })!;
}

function setup() {
  const syncs: Array<[string, string]> = [];
  let listener: ((event: ChannelEvent) => void) | null = null;
  const channel: WorkspaceChannel = {
    start: vi.fn(() => Promise.resolve()),
    stop: vi.fn(),
    subscribe: (l) => {
      listener = l;
      return () => (listener = null);
    },
    sendSessionSyncRequest: (sessionId, last) => {
      syncs.push([sessionId, last]);
      return Promise.resolve();
    },
  };
  const store = createSessionRuntimeStore({ translate: t });
  const queryClient = new QueryClient();
  const messages = createMessageCache(queryClient, t);
  const deps = {
    channel,
    store,
    messages,
    t,
    refreshSessionLists: vi.fn(),
    refreshPlanState: vi.fn(),
    recordStatus: () => "",
    parentSessionId: () => sid(""),
    focusComposer: vi.fn(),
  };
  const controller = new WorkspaceController(deps);
  controller.mount();
  const emit = (event: ChannelEvent) => listener!(event);
  const batch = (msgs: SessionMessage[], sessionId = S) =>
    emit({ type: "session_sync_message", hasMore: false, messages: msgs, sessionId });
  const end = (lastMessageId: string, sessionId = S) =>
    emit({ type: "session_sync_end", lastMessageId: mid(lastMessageId), sessionId });
  const runtime = (status: string, assistantMessageId = "") =>
    emit({
      type: "chat_runtime",
      status,
      assistantMessageId: mid(assistantMessageId),
      refreshPlanState: false,
      sessionId: S,
    });
  const chunk = (messageId: string, text: string, reasoning = "") =>
    emit({
      type: "chat_stream_chunk",
      payload: { message_id: mid(messageId), text, reasoning_content: reasoning, session_id: S },
    });
  const tool = (messageId: string, status: "running" | "done" = "running") =>
    emit({
      type: "chat_tool_call",
      errorMessage: "",
      inputPreview: "",
      messageId: mid(messageId),
      modelUsage: null,
      outputPreview: "",
      refreshPlanState: false,
      refreshSessionList: false,
      sessionId: S,
      status,
      toolCallId: `call-${messageId}`,
      toolName: "read_file",
    });
  const nodes = () => store.getState().localTimelineNodesBySession[S] ?? [];
  const history = () => [...(messages.timeline(S)?.messages ?? [])].map((m) => m.id);
  return { controller, channel, store, messages, deps, syncs, emit, batch, end, runtime, chunk, tool, nodes, history };
}

/** Selects the session and finishes its first sync with these messages. */
function opened(msgs: SessionMessage[] = [message("10", "user"), message("11")]) {
  const env = setup();
  env.controller.select(S);
  env.batch(msgs);
  env.end(msgs.at(-1)?.id ?? "");
  env.syncs.length = 0;
  return env;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("catch-up syncs", () => {
  it("selecting a session without a cursor asks from the start, and a connected event adds no second sync", () => {
    const { controller, emit, syncs, channel } = setup();
    controller.select(S);
    emit({ type: "connected", channelId: "c", connectionId: "x" });
    expect(channel.start).toHaveBeenCalledWith(S);
    expect(syncs).toEqual([[S, ""]]);
  });

  it.each([
    ["a session that is not real", "offline-main"],
    ["an id of decimal digits only", "1234567890123456"],
    ["an all-zero id", "0000"],
  ])("leaves the channel alone for %s", (_, id) => {
    const { controller, syncs, channel } = setup();
    controller.select(sid(id));
    expect(channel.start).not.toHaveBeenCalled();
    expect(syncs).toEqual([]);
  });

  it("syncs from the cursor while the history is held, from the start once the cache is dropped", () => {
    const env = opened();
    env.controller.select(sid("b2"));
    env.controller.select(S);
    expect(env.syncs.at(-1)).toEqual([S, "11"]);
    env.end("11");
    env.controller.select(sid("b2"));
    env.messages.drop(S);
    env.controller.select(S);
    expect(env.syncs.at(-1)).toEqual([S, ""]);
  });

  it("after a reconnect drops stored statuses, refreshes the lists, syncs from the cursor, and the next sync end only sets the baseline", () => {
    const env = opened();
    env.store.setSessionRuntimeStatus(S, "running", "");
    env.emit({ type: "connection_state", state: "reconnecting" });
    expect(env.controller.getState().connectionRetrying).toBe(true);
    env.emit({ type: "connected", channelId: "c", connectionId: "y" });
    expect(env.controller.getState().connectionRetrying).toBe(false);
    expect(env.store.getState().runtimeStatusBySession).toEqual({});
    expect(env.deps.refreshSessionLists).toHaveBeenCalledTimes(1);
    expect(env.syncs).toEqual([[S, "11"]]);
    env.batch([message("12", "tool")]);
    env.end("12");
    expect(env.deps.refreshSessionLists).toHaveBeenCalledTimes(1);
  });

  it.each<[string, SessionMessage, boolean]>([
    ["a tool message", message("12", "tool"), true],
    ["a message with usage", message("12", "assistant", { usage: { total_tokens: 3 } }), true],
    ["plain messages only", message("12"), false],
  ])("a sync end with a new last id refreshes the lists when the history holds %s", (_, next, refreshes) => {
    const env = opened();
    env.controller.requestSync(S);
    env.batch([next]);
    env.end("12");
    expect(env.deps.refreshSessionLists).toHaveBeenCalledTimes(refreshes ? 1 : 0);
  });

  it("asks again 2.5 s after a sync end while the session is busy, and not once it is idle", () => {
    const env = opened();
    env.runtime("running");
    env.controller.requestSync(S);
    env.end("11");
    vi.advanceTimersByTime(2499);
    expect(env.syncs).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(env.syncs).toEqual([
      [S, "11"],
      [S, "11"],
    ]);
    env.runtime("done");
    env.end("11");
    vi.advanceTimersByTime(5000);
    expect(env.syncs).toHaveLength(2);
  });

  it("a failed sync send clears the mark, so the next trigger asks again", async () => {
    const env = opened();
    env.channel.sendSessionSyncRequest = () => Promise.reject(new Error("offline"));
    env.controller.requestSync(S);
    await vi.advanceTimersByTimeAsync(0);
    expect(env.controller.isSyncing(S)).toBe(false);
  });
});

describe("the awaited answer and gap recovery", () => {
  it("a running status for an unknown answer syncs once; a final one removes only the named turn", () => {
    const env = opened();
    env.runtime("running", "20");
    env.runtime("running", "20");
    expect(env.syncs).toEqual([[S, "11"]]);
    env.end("11");
    env.chunk("20", "first");
    env.chunk("21", "second");
    vi.advanceTimersByTime(100);
    env.runtime("done", "20");
    expect(env.nodes().map((n) => n.rawMessage.id)).toEqual(["21"]);
  });

  it("a final status that takes away an answer the history lacks asks for it at once, once", () => {
    const env = opened();
    env.chunk("20", "streamed answer");
    vi.advanceTimersByTime(100);
    env.runtime("done", "20");
    expect(env.nodes()).toEqual([]);
    expect(env.syncs).toEqual([[S, "11"]]);
    env.emit({ type: "session_runtime", status: "idle", lastRoundStatus: "done", sessionId: S });
    expect(env.syncs).toHaveLength(1);
    env.end("11");

    const stored = opened();
    stored.chunk("20", "streamed answer");
    vi.advanceTimersByTime(100);
    stored.controller.requestSync(S);
    stored.batch([message("20")]);
    stored.end("20");
    stored.runtime("done", "20");
    expect(stored.syncs).toHaveLength(1);
  });

  it("waits for the outstanding sync before asking for the awaited answer, unless that sync brought it", () => {
    const env = opened();
    env.controller.requestSync(S);
    env.runtime("running", "20");
    expect(env.syncs).toHaveLength(1);
    env.end("11");
    expect(env.syncs).toEqual([
      [S, "11"],
      [S, "11"],
    ]);

    const other = opened();
    other.controller.requestSync(S);
    other.runtime("running", "20");
    other.batch([message("20")]);
    other.end("20");
    expect(other.syncs).toHaveLength(1);
  });

  it("a runtime tool node at or below the server's last id but missing from history triggers one full sync per set of ids", () => {
    const env = opened();
    env.tool("12");
    env.controller.requestSync(S);
    env.end("13");
    expect(env.syncs).toEqual([
      [S, "11"],
      [S, ""],
    ]);
    env.end("13");
    expect(env.syncs).toHaveLength(2);
    env.tool("13");
    env.end("13");
    expect(env.syncs.at(-1)).toEqual([S, ""]);
    expect(env.syncs).toHaveLength(3);
  });
});

describe("clear history and reloads", () => {
  it("a batch arriving after a clear while an older sync was outstanding is ignored, and a full sync follows its end", () => {
    const env = opened();
    env.controller.requestSync(S);
    env.controller.historyCleared(S, [mid("10"), mid("11")]);
    env.batch([message("12")]);
    expect(env.history()).toEqual([]);
    env.end("12");
    expect(env.syncs).toEqual([
      [S, "11"],
      [S, ""],
    ]);
    env.batch([message("10", "user"), message("11"), message("13")]);
    expect(env.history()).toEqual(["13"]);
  });

  it("refresh drops messages, runtime nodes and cursor and asks from the start", () => {
    const env = opened();
    env.tool("12");
    env.controller.reloadSession(S);
    expect(env.nodes()).toEqual([]);
    expect(env.messages.timeline(S)).toBeUndefined();
    expect(env.syncs).toEqual([[S, ""]]);
  });
});

describe("live events", () => {
  it("coalesces chunks of a message for 100 ms and flushes them before a tool call", () => {
    const env = opened();
    const texts: string[] = [];
    env.store.subscribe(() => {
      const turn = env.nodes().find((n) => n.kind === "assistant_turn");
      if (turn?.kind === "assistant_turn") texts.push(turn.rawMessage.content.text);
    });
    env.chunk("20", "He");
    env.chunk("20", "Hello");
    vi.advanceTimersByTime(99);
    expect(env.nodes()).toEqual([]);
    env.chunk("20", "Hello wor");
    env.tool("21");
    expect([...new Set(texts)]).toEqual(["Hello wor"]);
    expect(env.nodes().map((n) => n.kind)).toEqual(["assistant_turn", "tool_message"]);
    expect(env.store.getState().processingSessions[S]).toBe(true);
  });

  it("a chunk for a message already in history updates it in place and drops its runtime node", () => {
    const env = opened();
    env.chunk("11", "longer text");
    vi.advanceTimersByTime(100);
    expect(env.nodes()).toEqual([]);
    expect([...env.messages.timeline(S)!.messages].at(-1)!.content.text).toBe("longer text");
  });

  it("a sync batch replaces the local echo of a sent message, matched by client id", () => {
    const env = opened();
    env.store.upsertLocalUserMessage(S, {
      kind: "user_message",
      id: timelineNodeId("user:12"),
      body: "hi",
      label: "You",
      metaLabel: "",
      source: "runtime",
      rawMessage: message("12", "user", { client_message_id: "cm-1" }),
    });
    env.controller.requestSync(S);
    env.batch([message("14", "user", { client_message_id: "cm-1" })]);
    expect(env.nodes()).toEqual([]);
    expect(env.history()).toEqual(["10", "11", "14"]);
  });

  it("ignores a pending request identical to the one just answered and shows a changed one", () => {
    const env = opened();
    const request = {
      kind: "confirm",
      session_id: S,
      summary: "Go on?",
      detail: "",
      confirm_label: "",
      cancel_label: "",
      options: [],
      fields: [],
      payload: {},
    } as PendingRequest;
    env.controller.rememberReplied(S, request);
    env.emit({ type: "pending_request", request: { ...request }, sessionId: S });
    expect(env.store.getState().pendingRequestsBySession[S]).toBeUndefined();
    env.emit({ type: "pending_request", request: { ...request, summary: "Really go on?" }, sessionId: S });
    expect(env.store.getState().pendingRequestsBySession[S]?.summary).toBe("Really go on?");
    expect(env.store.getState().runtimeStatusBySession[S]).toBe("waiting_pending");
  });

  it.each<[string, string, Record<string, unknown>]>([
    ["running", "running", { processing: true, interrupting: true }],
    ["compressing", "compressing", { processing: undefined, compressing: true, interrupting: false }],
    ["completed (idle)", "idle", { processing: undefined, interrupting: false }],
    ["failed (error)", "error", { processing: undefined, interrupting: false }],
  ])("chat runtime %s", (raw, stored, expected) => {
    const env = opened();
    env.controller.setInterrupting(S, true);
    env.runtime(raw === "completed (idle)" ? "completed" : raw === "failed (error)" ? "failed" : raw);
    const s = env.store.getState();
    expect(s.runtimeStatusBySession[S]).toBe(stored);
    expect(s.processingSessions[S]).toBe(expected.processing);
    expect(!!s.contextCompressingSessions[S]).toBe(expected.compressing ?? false);
    expect(env.controller.getState().interrupting.has(S)).toBe(expected.interrupting);
  });

  it("an error for the selected session shows a notice until the next run; a sync failure allows the next sync", () => {
    const env = opened();
    env.controller.requestSync(S);
    env.emit({ type: "error", code: "SESSION_SYNC_FAILED", message: "", sessionId: S });
    expect(env.controller.isSyncing(S)).toBe(false);
    const [notice] = env.store.getState().statusNoticesBySession[S]!;
    expect(notice).toMatchObject({
      tone: "error",
      persistUntilNextRun: true,
      channelError: { code: "SESSION_SYNC_FAILED" },
    });
    env.emit({ type: "error", code: "BRAIN_HANDLE_FAILED", message: "boom", sessionId: sid("") });
    expect(env.store.getState().statusNoticesBySession[S]).toHaveLength(1);
  });

  it("an interrupted run of the supplement target asks for details and focuses the composer", () => {
    const env = opened();
    env.controller.setSupplementTarget(S);
    env.runtime("interrupted");
    expect(env.store.getState().statusNoticesBySession[S]?.[0].message).toBe(
      "sessions.notice.supplementAfterInterrupt",
    );
    expect(env.deps.focusComposer).toHaveBeenCalled();
  });
});

describe("a deleted session", () => {
  const GONE = sid("b2");
  const OTHER = sid("c3");
  const question = (sessionId: string) =>
    ({
      kind: "confirm",
      session_id: sessionId,
      summary: "Go on?",
      detail: "",
      confirm_label: "",
      cancel_label: "",
      options: [],
      fields: [],
      payload: {},
    }) as unknown as PendingRequest;
  const arrivals = (sessionId: typeof GONE): ChannelEvent[] => [
    {
      type: "approval_request",
      request: approvalRequestSchema.parse({ approval_id: "9", session_id: sessionId, constraints: {} }),
      sessionId,
    },
    { type: "pending_request", request: question(sessionId), sessionId },
    { type: "chat_guidance", items: [{ id: "g1", client_message_id: "", text: "later" }], sessionId } as ChannelEvent,
    { type: "session_runtime", status: "running", lastRoundStatus: "", sessionId },
    {
      type: "chat_stream_chunk",
      payload: { message_id: mid("20"), text: "hi", reasoning_content: "", session_id: sessionId },
    },
  ];
  const heldFor = (store: ReturnType<typeof setup>["store"], sessionId: string) => {
    const s = store.getState();
    return [
      s.approvalRequestsBySession[sessionId],
      s.pendingRequestsBySession[sessionId],
      s.queuedGuidanceBySession[sessionId],
      s.runtimeStatusBySession[sessionId],
      s.processingSessions[sessionId],
    ].filter((value) => value !== undefined);
  };

  it.each<[string, (env: ReturnType<typeof setup>) => void]>([
    ["here", (env) => env.controller.sessionRemoved(GONE)],
    [
      "in another window (a newer list lacks it)",
      (env) => {
        env.controller.sessionsListed([S, GONE, OTHER]);
        env.controller.sessionsListed([S, OTHER]);
      },
    ],
  ])("deleted %s: what the channel still sends for it is dropped, other sessions keep theirs", (_, remove) => {
    const env = opened();
    remove(env);
    for (const event of [...arrivals(GONE), ...arrivals(OTHER)]) env.emit(event);
    vi.advanceTimersByTime(200);
    expect(heldFor(env.store, GONE)).toEqual([]);
    expect(env.store.getState().localTimelineNodesBySession[GONE]).toBeUndefined();
    expect(heldFor(env.store, OTHER)).toHaveLength(5);
  });

  it("a request that arrived before the list lost the session goes with it; a session new to the list is kept", () => {
    const env = opened();
    env.controller.sessionsListed([S, GONE]);
    for (const event of arrivals(GONE)) env.emit(event);
    expect(heldFor(env.store, GONE).length).toBeGreaterThan(0);
    env.controller.sessionsListed([S, OTHER]);
    expect(heldFor(env.store, GONE)).toEqual([]);
    for (const event of arrivals(OTHER)) env.emit(event);
    vi.advanceTimersByTime(200);
    expect(heldFor(env.store, OTHER)).toHaveLength(5);
    // listed again: it is heard again
    env.controller.sessionsListed([S, GONE, OTHER]);
    env.emit(arrivals(GONE)[1]);
    expect(env.store.getState().pendingRequestsBySession[GONE]?.summary).toBe("Go on?");
  });
});
