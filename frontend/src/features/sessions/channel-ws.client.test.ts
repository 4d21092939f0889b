import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ChannelClient } from "./channel-ws.client";
import { clearStoredSessionState, readShowToolMessages, writeShowToolMessages } from "./session-storage";
import type { ChannelEvent } from "./channel-protocol";
import { FakeSocket } from "./test-support/fake-socket";

const texts: Record<string, string> = {
  "channel.unavailable": "WebSocket is currently unavailable",
  "channel.authFailed": "WebSocket authentication failed",
  "channel.authTimeout": "WebSocket authentication timed out",
  "channel.connectionFailed": "WebSocket connection failed",
  "channel.connectionClosed": "WebSocket connection closed",
};

function setup(overrides: { getAccessToken?: () => Promise<string> } = {}) {
  let ids = 0;
  const auth = {
    getAccessToken: overrides.getAccessToken ?? (() => Promise.resolve("token-1")),
    getChannelType: () => "web",
    getTerminalID: () => "terminal-1",
    expire: vi.fn(),
  };
  const client = new ChannelClient({
    auth,
    WebSocket: FakeSocket,
    randomId: () => `id-${++ids}`,
    translate: (key) => texts[key] ?? key,
    location: () => ({ protocol: "http:", host: "127.0.0.1:9000" }),
  });
  const events: ChannelEvent[] = [];
  client.subscribe((event) => events.push(event));
  return { client, auth, events };
}

const tick = () => vi.advanceTimersByTimeAsync(0);

/** Starts the client for a session and completes the handshake on the newest socket. */
async function connect(client: ChannelClient, sessionId = "a1") {
  const started = client.start(sessionId);
  await tick();
  const socket = FakeSocket.last();
  socket.open();
  socket.ack();
  await started;
  return socket;
}

const notice = (sessionId = "a1") => ({
  type: "chat.notice",
  payload: { code: "model_processing", data: { model_name: "m1" }, session_id: sessionId },
});

beforeEach(() => {
  vi.useFakeTimers();
  FakeSocket.reset();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("ChannelClient handshake", () => {
  it("authenticates with the bound session and reports the acknowledged ids", async () => {
    const { client, events } = setup();
    const socket = await connect(client, "  a1  ");
    expect(socket.url).toBe("ws://127.0.0.1:9000/api/ws/channel");
    expect(socket.binaryType).toBe("arraybuffer");
    const [auth] = socket.frames();
    expect(auth).toMatchObject({
      type: "client.auth",
      v: 1,
      msg_id: "id-1",
      payload: { channel_type: "web", session_id: "a1", terminal_id: "terminal-1", token: "token-1" },
    });
    expect(typeof auth.ts).toBe("number");
    expect(events).toEqual([{ type: "connected", channelId: "ch-1", connectionId: "conn-1" }]);
    expect(client.connected).toBe(true);
  });

  it("completes the handshake with empty ids when the acknowledgement payload is not an object", async () => {
    const { client, events } = setup();
    const started = client.start("a1");
    await tick();
    FakeSocket.last().open();
    FakeSocket.last().receive({ type: "client.auth_ack", payload: "nonsense" });
    await started;
    expect(events).toEqual([{ type: "connected", channelId: "", connectionId: "" }]);
  });

  it("opens one socket for two sends issued while disconnected, sending both after the acknowledgement", async () => {
    const { client } = setup();
    const first = client.sendChatMessage("a1", "hello");
    const second = client.sendChatInterrupt("a1");
    await tick();
    expect(FakeSocket.instances).toHaveLength(1);
    const socket = FakeSocket.last();
    socket.open();
    expect(socket.frames().map((f) => f.type)).toEqual(["client.auth"]);
    socket.ack();
    const clientMessageId = await first;
    await second;
    const frames = socket.frames();
    expect(frames.map((f) => f.type)).toEqual(["client.auth", "chat.message", "chat.interrupt"]);
    expect(frames[1]).toMatchObject({
      msg_id: clientMessageId,
      payload: {
        client_message_id: clientMessageId,
        message: { client_message_id: clientMessageId, content: "hello", role: "user" },
        session_id: "a1",
      },
    });
    expect(frames[2].payload).toEqual({ session_id: "a1" });
  });

  it("drops frames that arrive before the acknowledgement instead of replaying them", async () => {
    const { client, events } = setup();
    const started = client.start("a1");
    await tick();
    const socket = FakeSocket.last();
    socket.open();
    socket.receive(notice());
    socket.ack();
    await started;
    socket.receive(notice());
    expect(events.map((e) => e.type)).toEqual(["connected", "chat_notice"]);
  });

  it.each([
    ["a socket error", (s: FakeSocket) => s.fail(), "WebSocket connection failed"],
    ["a close", (s: FakeSocket) => s.serverClose(), "WebSocket connection closed"],
    [
      "an error frame with a message",
      (s: FakeSocket) => s.receive({ type: "error", payload: { code: "channel_not_ready", message: "not ready" } }),
      "not ready",
    ],
    [
      "an error frame without a message",
      (s: FakeSocket) => s.receive({ type: "error", payload: { code: "channel_not_ready" } }),
      "WebSocket authentication failed",
    ],
  ])("fails the attempt on %s and retries 1.5 s later", async (_, act, message) => {
    const { client, events, auth } = setup();
    const started = client.start("a1");
    await tick();
    const socket = FakeSocket.last();
    socket.open();
    act(socket);
    await expect(started).rejects.toThrow(message);
    expect(events).toEqual([{ type: "connection_state", state: "reconnecting" }]);
    expect(auth.expire).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1499);
    expect(FakeSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.instances).toHaveLength(2);
  });

  it("times out without an acknowledgement after 8 s, closing the socket", async () => {
    const { client } = setup();
    const started = client.start("a1");
    const outcome = started.catch((error: Error) => error.message);
    await tick();
    const socket = FakeSocket.last();
    socket.open();
    await vi.advanceTimersByTimeAsync(7999);
    expect(socket.closeCalls).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe("WebSocket authentication timed out");
    expect(socket.closeCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(1500);
    expect(FakeSocket.instances).toHaveLength(2);
  });

  it("ends the sign-in and stops on AUTH_FAILED during the handshake", async () => {
    const { client, auth, events } = setup();
    const started = client.start("a1");
    await tick();
    FakeSocket.last().open();
    FakeSocket.last().receive({ type: "error", payload: { code: "AUTH_FAILED", message: "bad token" } });
    await expect(started).rejects.toThrow("WebSocket authentication failed");
    expect(auth.expire).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.instances).toHaveLength(1);
    expect(events).toEqual([]);
    expect(client.isStarted).toBe(false);
  });

  it("stops without a socket when no access token can be had", async () => {
    const { client } = setup({ getAccessToken: () => Promise.reject(new Error("Session expired")) });
    await expect(client.start("a1")).rejects.toThrow("Session expired");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.instances).toHaveLength(0);
    expect(client.isStarted).toBe(false);
  });

  it("refuses an empty session id without changing anything", async () => {
    const { client } = setup();
    await connect(client, "a1");
    await expect(client.start("   ")).rejects.toThrow("WebSocket is currently unavailable");
    expect(client.sessionId).toBe("a1");
    expect(client.connected).toBe(true);
  });
});

describe("ChannelClient lifecycle", () => {
  it("schedules nothing for a late close of the socket after stop", async () => {
    const { client, events } = setup();
    const socket = await connect(client);
    client.stop();
    expect(socket.closeCalls).toBe(1);
    socket.serverClose();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(events.map((e) => e.type)).toEqual(["connected"]);
    expect(FakeSocket.instances).toHaveLength(1);
  });

  it("closes the old socket and authenticates a new one when the session changes", async () => {
    const { client, events } = setup();
    const first = await connect(client, "a1");
    const second = await connect(client, "b2");
    expect(first.closeCalls).toBe(1);
    expect(second.frames()[0].payload.session_id).toBe("b2");
    first.serverClose(); // the old socket's close arrives late
    await vi.advanceTimersByTimeAsync(5000);
    expect(client.connected).toBe(true);
    expect(FakeSocket.instances).toHaveLength(2);
    expect(events.map((e) => e.type)).toEqual(["connected", "connected"]);
  });

  it("aborts a handshake in flight when the session changes", async () => {
    const { client } = setup();
    const first = client.start("a1");
    await tick();
    FakeSocket.last().open();
    const second = connect(client, "b2");
    await expect(first).rejects.toThrow("WebSocket connection closed");
    await second;
    expect(FakeSocket.instances[0].closeCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(FakeSocket.instances).toHaveLength(2);
  });

  it("only checks the connection when started again for the same session", async () => {
    const { client } = setup();
    await connect(client, "a1");
    await client.start("a1");
    expect(FakeSocket.instances).toHaveLength(1);
  });

  it("reconnects every 1.5 s after losing the socket, with one pending reconnect at a time", async () => {
    const { client, events } = setup();
    const socket = await connect(client);
    socket.fail();
    socket.serverClose();
    expect(events.filter((e) => e.type === "connection_state")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1500);
    expect(FakeSocket.instances).toHaveLength(2);
    FakeSocket.last().fail(); // the retry fails at once
    await vi.advanceTimersByTimeAsync(1500);
    expect(FakeSocket.instances).toHaveLength(3);
    FakeSocket.last().open();
    FakeSocket.last().ack();
    await tick();
    expect(client.connected).toBe(true);
    expect(events.map((e) => e.type)).toEqual(["connected", "connection_state", "connection_state", "connected"]);
    expect(FakeSocket.last().frames()[0].payload.session_id).toBe("a1");
  });

  it("stops reconnecting and emits no error after AUTH_FAILED on a connected socket", async () => {
    const { client, auth, events } = setup();
    const socket = await connect(client);
    socket.receive({ type: "error", payload: { code: "AUTH_FAILED", message: "revoked", session_id: "a1" } });
    expect(auth.expire).toHaveBeenCalledTimes(1);
    expect(socket.closeCalls).toBe(1);
    socket.serverClose();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.instances).toHaveLength(1);
    expect(events.map((e) => e.type)).toEqual(["connected"]);
  });

  it("fails a send when no socket can be opened and queues nothing", async () => {
    const { client } = setup();
    const sent = client.sendSessionSyncRequest("a1", "ff");
    await tick();
    FakeSocket.last().fail();
    await expect(sent).rejects.toThrow("WebSocket connection failed");
    // not started: no reconnect, and the next send opens a fresh socket
    await vi.advanceTimersByTimeAsync(5000);
    expect(FakeSocket.instances).toHaveLength(1);
    const next = client.sendChatDeleteGuidance("a1", "g1");
    await tick();
    FakeSocket.last().open();
    FakeSocket.last().ack();
    await next;
    expect(
      FakeSocket.last()
        .frames()
        .map((f) => f.type),
    ).toEqual(["client.auth", "chat.delete_guidance"]);
    expect(FakeSocket.last().frames()[1].payload).toEqual({ guidance_id: "g1", session_id: "a1" });
  });

  it("leaves no listeners on a socket whose handshake failed", async () => {
    const { client } = setup();
    const started = client.start("a1").catch(() => undefined);
    await tick();
    const socket = FakeSocket.last();
    socket.open();
    socket.receive({ type: "error", payload: { code: "x", message: "no" } });
    await started;
    expect(socket.listenerCount()).toBe(0);
    client.stop();
  });
});

describe("ChannelClient inbound frames", () => {
  const valid = notice();
  it.each([
    ["text that is not JSON", "{nope"],
    ["a JSON array", [1, 2]],
    ["an envelope without type", { payload: valid.payload }],
    ["an unknown type", { type: "chat.unknown", payload: {} }],
    ["a notice with an unknown code", { type: "chat.notice", payload: { code: "nope", session_id: "a1" } }],
    [
      "a stream chunk with an empty message id",
      { type: "chat.stream_chunk", payload: { message_id: "", session_id: "a1" } },
    ],
    [
      "a tool call with an unknown status",
      { type: "chat.tool_call", payload: { message_id: "m", session_id: "a1", status: "queued" } },
    ],
    ["a runtime frame without status", { type: "chat.runtime", payload: { session_id: "a1" } }],
    [
      "a sync batch whose messages are not a list",
      { type: "session.sync_message", payload: { has_more: false, messages: { id: "1" }, session_id: "a1" } },
    ],
    ["a number", 42],
  ])("drops %s", async (_, frame) => {
    const { client, events } = setup();
    const socket = await connect(client);
    socket.receive(typeof frame === "number" ? frame : frame);
    socket.receive(valid);
    expect(events.map((e) => e.type)).toEqual(["connected", "chat_notice"]);
  });

  it("decodes text, bytes, array buffers and blobs in arrival order", async () => {
    const { client, events } = setup();
    const socket = await connect(client);
    const json = (sessionId: string) => JSON.stringify(notice(sessionId));
    socket.receive(new Blob([json("blob")]));
    socket.receive(json("text"));
    socket.receive(new TextEncoder().encode(json("bytes")));
    socket.receive(new TextEncoder().encode(json("buffer")).buffer);
    await vi.waitFor(() => expect(events.map((e) => (e as { sessionId?: string }).sessionId)).toHaveLength(5));
    expect(events.slice(1).map((e) => (e as { sessionId: string }).sessionId)).toEqual([
      "blob",
      "text",
      "bytes",
      "buffer",
    ]);
  });

  // The expected events are compared by value; their ids carry no brand at run time.
  it.each<[string, unknown, unknown]>([
    [
      "chat.notice",
      {
        code: "context_compressing",
        data: { prompt_tokens: "1200", max_context_tokens: 8000, extra: 1 },
        session_id: "a1",
      },
      {
        type: "chat_notice",
        code: "context_compressing",
        data: { prompt_tokens: 1200, max_context_tokens: 8000 },
        sessionId: "a1",
      },
    ],
    [
      "chat.runtime",
      { session_id: "a1", status: "running" },
      { type: "chat_runtime", assistantMessageId: "", refreshPlanState: false, sessionId: "a1", status: "running" },
    ],
    [
      "session.runtime",
      { session_id: "a1", status: "idle", last_round_status: "done" },
      { type: "session_runtime", lastRoundStatus: "done", sessionId: "a1", status: "idle" },
    ],
    [
      "chat.guidance",
      { items: [{ id: "g1", text: "also this" }], session_id: "a1" },
      { type: "chat_guidance", items: [{ id: "g1", text: "also this", client_message_id: "" }], sessionId: "a1" },
    ],
    ["pending.request", { session_id: "a1" }, { type: "pending_request", request: null, sessionId: "a1" }],
    [
      "chat.stream_chunk",
      { message_id: "1f", session_id: "a1", text: "Hel" },
      {
        type: "chat_stream_chunk",
        payload: { message_id: "1f", session_id: "a1", text: "Hel", reasoning_content: "" },
      },
    ],
    ["session.sync_end", { session_id: "a1" }, { type: "session_sync_end", lastMessageId: "", sessionId: "a1" }],
    [
      "chat.tool_call",
      {
        message_id: "20",
        session_id: "a1",
        status: "running",
        tool_name: "read_file",
        model_usage: { prompt_tokens: "7" },
      },
      {
        type: "chat_tool_call",
        errorMessage: "",
        inputPreview: "",
        messageId: "20",
        modelUsage: {
          prompt_tokens: 7,
          completion_tokens: 0,
          total_tokens: 0,
          cached_prompt_tokens: 0,
          tool_call_count: 0,
          details: {},
        },
        outputPreview: "",
        refreshPlanState: false,
        refreshSessionList: false,
        sessionId: "a1",
        status: "running",
        toolCallId: "",
        toolName: "read_file",
      },
    ],
    ["error", { code: "SESSION_NOT_FOUND" }, { type: "error", code: "SESSION_NOT_FOUND", message: "", sessionId: "" }],
  ])("turns %s into its event", async (type, payload, expected) => {
    const { client, events } = setup();
    const socket = await connect(client);
    socket.receive({ type, payload, v: 7, msg_id: 3 });
    expect(events[1]).toEqual(expected);
  });

  it("fills the approval request's defaults and requires its constraints", async () => {
    const { client, events } = setup();
    const socket = await connect(client);
    socket.receive({ type: "approval.request", payload: { approval_id: "ap1", session_id: "a1" } });
    socket.receive({
      type: "approval.request",
      payload: { approval_id: "ap1", session_id: "a1", constraints: { resources: ["r"] } },
    });
    expect(events).toHaveLength(2);
    expect(events[1]).toMatchObject({
      type: "approval_request",
      sessionId: "a1",
      request: {
        risk: "medium",
        constraints: { resources: ["r"], domain_allow: [], time_limit_sec: 0 },
        preview: { command: "", working_dir: "" },
      },
    });
  });
});

describe("stored session state", () => {
  it("clears the user's snapshot and attachment keys and the older ones, keeping the tool switch", () => {
    const keys = [
      "orvane.web.sessions_snapshot.v2.u%2F1",
      "orvane.web.sessions.dismissed_attachment_status.v1.u%2F1",
      "orvane.web.sessions_snapshot",
      "orvane.web.sessions.dismissed_attachment_status",
    ];
    const other = "orvane.web.sessions_snapshot.v2.u2";
    for (const key of [...keys, other]) localStorage.setItem(key, "{}");
    writeShowToolMessages(true);
    clearStoredSessionState("u/1");
    expect(keys.map((key) => localStorage.getItem(key))).toEqual([null, null, null, null]);
    expect(localStorage.getItem(other)).toBe("{}");
    expect(readShowToolMessages()).toBe(true);
  });

  it.each([
    ["1", true],
    ["0", false],
    ["true", false],
    [null, false],
  ])("reads the tool switch stored as %s as %s", (stored, expected) => {
    if (stored === null) localStorage.removeItem("orvane.web.sessions.show_tool_messages");
    else localStorage.setItem("orvane.web.sessions.show_tool_messages", stored);
    expect(readShowToolMessages()).toBe(expected);
  });
});
