// The real channel client against the development console server over a real
// socket: a streamed answer with tool calls, the socket dropped mid-answer, the
// reconnect and catch-up sync, and at the end the same message list as the server.
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { WebSocket } from "ws";
import { sessionIdSchema } from "@orvane/business/validation/ids";
import type { ChannelEvent } from "./channel-protocol";
import { ChannelClient, type ChannelSocketConstructor } from "./channel-ws.client";
import { readSessionMessage, type SessionMessage } from "./session-message";
import {
  applyHistoryBatch,
  createHistoryTimeline,
  mergeLiveNodes,
  type HistoryTimeline,
} from "./session-timeline-mapper";
import { createSessionRuntimeStore } from "./workspace-store";

interface DevServer {
  url: string;
  close(): Promise<void>;
}
interface DevServerModule {
  startDevServer(options: Record<string, unknown>): Promise<DevServer>;
}

// Loaded by path so the console's type check does not walk into the dev server's sources.
function findDevServerRoot(): string {
  for (let dir = process.cwd(); dir !== dirname(dir); dir = dirname(dir)) {
    const candidate = join(dir, "tools/console-devserver/src/");
    if (existsSync(join(candidate, "server.ts"))) return candidate;
  }
  throw new Error("tools/console-devserver not found above the working folder");
}
const devServerRoot = findDevServerRoot();

let server: DevServer;
let token = "";

async function api(path: string, init: { method?: string; body?: unknown; auth?: boolean } = {}) {
  const headers: Record<string, string> = { Accept: "application/json" };
  if (init.auth !== false) headers.Authorization = `Bearer ${token}`;
  if (init.body !== undefined) headers["Content-Type"] = "application/json";
  const response = await fetch(server.url + path, {
    method: init.method ?? (init.body === undefined ? "GET" : "POST"),
    headers,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  const envelope = await response.json();
  if (!response.ok || envelope.code !== 1) throw new Error(`${path}: ${response.status} ${JSON.stringify(envelope)}`);
  return envelope.payload;
}

beforeAll(async () => {
  const { startDevServer } = (await import(/* @vite-ignore */ `${devServerRoot}server.ts`)) as DevServerModule;
  const { features } = (await import(/* @vite-ignore */ `${devServerRoot}features/index.ts`)) as {
    features: { name: string }[];
  };
  const { createSessionsFeature } = (await import(/* @vite-ignore */ `${devServerRoot}features/sessions.ts`)) as {
    createSessionsFeature(options: { stepMs: number }): { name: string };
  };
  server = await startDevServer({
    listen: "127.0.0.1:0",
    control: true,
    log: () => {},
    features: [...features.filter((f) => f.name !== "sessions"), createSessionsFeature({ stepMs: 20 })],
  });
  const tokens = await api("/api/v1/auth/token", {
    auth: false,
    body: {
      grant_type: "password",
      username: "demo",
      password: "orvane-demo",
      terminal_id: "t-int",
      channel_type: "web",
    },
  });
  token = tokens.access_token;
});

afterAll(async () => {
  await server?.close();
});

async function waitFor<T>(check: () => T | undefined | false, what: string, timeoutMs = 10_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const t = (key: string) => key;

it("loses nothing and repeats nothing across a dropped socket", async () => {
  const sessionId = sessionIdSchema.parse((await api("/api/v1/sessions/ensure-main")).id);
  const client = new ChannelClient({
    auth: {
      getAccessToken: async () => token,
      getChannelType: () => "web",
      getTerminalID: () => "t-int",
      expire: () => {
        throw new Error("the sign-in must not end");
      },
    },
    WebSocket: WebSocket as unknown as ChannelSocketConstructor,
    urlResolver: () => async () => `${server.url.replace("http:", "ws:")}/api/ws/channel`,
  });

  // A small stand-in for the workspace: history by sync, live nodes from events.
  const store = createSessionRuntimeStore({ translate: t });
  let history: HistoryTimeline = createHistoryTimeline([], t);
  let cursor = "";
  let syncing = false;
  let syncEnds = 0;
  const seenBatches: SessionMessage[][] = [];
  const events: ChannelEvent[] = [];
  const sync = () => {
    if (syncing) return;
    syncing = true;
    client.sendSessionSyncRequest(sessionId, cursor).catch(() => {
      syncing = false;
    });
  };
  client.subscribe((event) => {
    events.push(event);
    switch (event.type) {
      case "connected":
        sync();
        break;
      case "session_sync_message":
        seenBatches.push(event.messages);
        history = applyHistoryBatch(history, event.messages, t);
        if (event.messages.length > 0) cursor = event.messages[event.messages.length - 1].id;
        store.removeRuntimeNodesByMessageIds(
          sessionId,
          event.messages.map((m) => m.id),
        );
        break;
      case "session_sync_end":
        cursor = event.lastMessageId || cursor;
        syncing = false;
        syncEnds += 1;
        break;
      case "chat_stream_chunk":
        store.upsertRuntimeAssistantTurn(sessionId, {
          messageId: event.payload.message_id,
          text: event.payload.text,
          reasoningContent: event.payload.reasoning_content,
        });
        break;
      case "chat_tool_call":
        store.upsertRuntimeToolMessage(sessionId, event);
        break;
    }
  });

  await client.start(sessionId);
  await waitFor(() => syncEnds >= 1, "the first sync");

  const clientMessageId = await client.sendChatMessage(sessionId, "please use a tool");
  // Both tool calls finish, then the answer starts streaming: drop the socket mid-answer.
  await waitFor(
    () => events.filter((e) => e.type === "chat_tool_call" && e.status === "done").length === 2,
    "two finished tool calls",
  );
  const firstChunk = await waitFor(
    () => events.find((e) => e.type === "chat_stream_chunk" && e.payload.text !== ""),
    "the answer to start",
  );
  await api("/__control/sockets/drop", { body: { session_id: sessionId } });
  await waitFor(() => events.some((e) => e.type === "connection_state"), "the client to notice");
  const liveAnswer = store.getState().localTimelineNodesBySession[sessionId]?.find((n) => n.kind === "assistant_turn");
  expect(liveAnswer?.rawMessage.id).toBe(firstChunk.type === "chat_stream_chunk" ? firstChunk.payload.message_id : "");

  // The client reconnects by itself after 1.5 s and the catch-up sync follows.
  await waitFor(() => events.filter((e) => e.type === "connected").length === 2, "the reconnect", 5000);
  await waitFor(() => syncEnds >= 2, "the catch-up sync");
  // Let the round finish on the server, then one more sync from the cursor.
  await pollUntilIdle(sessionId);
  sync();
  await waitFor(() => syncEnds >= 3, "the final sync");

  const serverList: Array<{ id: string }> = (await api(`/api/v1/sessions/${sessionId}/messages?limit=1000`)).list;
  const ids = history.messages.toArray().map((m) => m.id);
  expect(ids).toEqual(serverList.map((m) => m.id));
  expect(new Set(ids).size).toBe(ids.length);
  const delivered = seenBatches.flat().map((m) => m.id);
  expect(new Set(delivered).size).toBe(delivered.length); // no message was sent twice either

  const user = history.messages.toArray().find((m) => m.role === "user");
  expect(user?.client_message_id).toBe(clientMessageId);
  const toolMessages = history.messages.toArray().filter((m) => m.role === "tool");
  expect(toolMessages).toHaveLength(2);
  // The answer that streamed while the socket was down came with the sync, complete.
  const answerId = firstChunk.type === "chat_stream_chunk" ? firstChunk.payload.message_id : "";
  const answer = history.messages.toArray().find((m) => m.id === answerId);
  expect(answer?.content.text).toMatch(/^I read docs\/readme\.md/);
  const streamed = events.filter((e) => e.type === "chat_stream_chunk" && e.payload.message_id === answerId);
  const longestStreamed = Math.max(
    ...streamed.map((e) => (e.type === "chat_stream_chunk" ? e.payload.text.length : 0)),
  );
  expect(longestStreamed).toBeLessThan(answer!.content.text.length); // the drop really cut the stream
  const answerNode = history.nodes.toArray().find((n) => n.rawMessage.id === answerId);
  expect(answerNode?.kind).toBe("assistant_turn");
  // Live nodes for stored messages are gone; the timeline holds each message once.
  const runtime = store.getState().localTimelineNodesBySession[sessionId] ?? [];
  expect(runtime.filter((n) => ids.includes(n.rawMessage.id))).toEqual([]);
  const timeline = mergeLiveNodes(history, runtime);
  expect(new Set([...timeline].map((n) => n.id)).size).toBe(timeline.length);
  expect(readSessionMessage(serverList[0])).not.toBeNull();

  client.stop();
}, 30_000);

async function pollUntilIdle(sessionId: string): Promise<void> {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const sessions: Array<{ id: string; status: string }> = await api("/api/v1/sessions");
    const status = sessions.find((s) => s.id === sessionId)?.status ?? "";
    if (status === "idle") return;
    if (Date.now() > deadline) throw new Error(`session still ${status}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
