// What the session workspace needs from the server beyond the conversation itself: wire shapes
// with nulls and unpadded ids, commands, attachments and the control hooks for tests.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { features } from "../src/features/index.ts";
import { createSessionsFeature } from "../src/features/sessions.ts";
import { readMultipartFile } from "../src/features/sessions-attachments.ts";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn, TestSocket } from "./helpers.ts";

let server: DevServer;
let token: string;
let mainId: string;

before(async () => {
  server = await startDevServer({
    listen: "127.0.0.1:0",
    control: true,
    log: () => {},
    features: [...features.filter((f) => f.name !== "sessions"), createSessionsFeature({ stepMs: 1, attachmentStageMs: 150 })],
  });
  token = (await signIn(server)).access_token;
  mainId = (await call(server, "/api/v1/sessions/ensure-main", { token })).body.payload.id;
});
after(() => server.close());

const control = async (path: string, body: unknown = {}) => {
  const r = await call(server, `/__control/${path}`, { body });
  assert.equal(r.body?.code, 1, r.text);
  return r.body.payload;
};
const api = (path: string, init: { body?: unknown; method?: string } = {}) => call(server, `/api/v1${path}`, { token, ...init });

describe("session wire shapes", () => {
  it("sends unpadded growing ids across ff and 100, and nulls for fields without a value", async () => {
    await control("sessions/messages", { count: 20 });
    const { list } = (await api(`/sessions/${mainId}/messages?limit=1000`)).body.payload;
    const ids = list.map((m: { id: string }) => m.id);
    assert.ok(ids.indexOf("ff") >= 0 && ids.indexOf("100") === ids.indexOf("ff") + 1, ids.join(","));
    assert.ok(ids.every((id: string) => !id.startsWith("0")));
    assert.equal(list[0].client_message_id, null);
    assert.equal(list[0].usage, null);
    assert.equal(list[0].tool_input_preview, null);
  });

  it("streams tool calls of every card kind, with null observation while running", async () => {
    const sock = await TestSocket.open(server);
    sock.send("client.auth", { token, session_id: mainId, terminal_id: "t", channel_type: "web" });
    await sock.next("client.auth_ack");
    sock.send("chat.message", { client_message_id: "c1", message: { client_message_id: "c1", content: "show every tool card", role: "user" }, session_id: mainId });
    const deadline = Date.now() + 5000;
    while (!sock.frames.some((f) => f.type === "session.runtime" && f.payload.status === "idle")) {
      assert.ok(Date.now() < deadline, "run did not end");
      await new Promise((r) => setTimeout(r, 10));
    }
    const calls = sock.frames.filter((f) => f.type === "chat.tool_call");
    assert.ok(calls.filter((f) => f.payload.status === "running").every((f) => f.payload.observation === null));
    const kinds = new Set(calls.filter((f) => f.payload.observation).map((f) => f.payload.observation.observation_kind));
    for (const kind of ["shell", "test", "file_read", "file_write", "search_fetch", "rag", "capability_discovery", "mcp_generic", "connector_generic", "browser_diagnostic", "sub_session_report", "quantum_state"]) {
      assert.ok(kinds.has(kind), kind);
    }
    assert.ok(calls.some((f) => f.payload.status === "error"));
    sock.close();
  });
});

describe("session commands", () => {
  const cases: [string, () => Promise<string>, string, number, unknown][] = [
    ["/compress with history", async () => mainId, "/compress", 200, { kind: "compress", outcome: "context_compressed" }],
    ["/compress again", async () => mainId, "/compress", 200, { kind: "compress", outcome: "context_compression_not_needed" }],
    ["/delete on the main session", async () => mainId, "/delete", 400, null],
    ["/clear-history on the main session", async () => mainId, "/clear-history", 200, { kind: "clear-history", outcome: "history_cleared" }],
    ["/clear-history on a sub-session", async () => (await control("sessions/sub", { name: "Sub", goal: "g" })).id, "/clear-history", 400, null],
    ["/delete on a sub-session", async () => (await control("sessions/sub", { name: "Sub" })).id, "/delete", 200, { kind: "delete", outcome: "deleted" }],
    ["an unknown command", async () => mainId, "/nope", 400, null],
  ];
  for (const [name, session, command, status, payload] of cases) {
    it(name, async () => {
      const r = await api(`/sessions/${await session()}/commands`, { body: { command } });
      assert.equal(r.status, status, r.text);
      if (payload) assert.deepEqual(r.body.payload, payload);
    });
  }

  it("clearing the history leaves no messages", async () => {
    assert.equal((await api(`/sessions/${mainId}/messages`)).body.payload.total, 0);
  });
});

function multipart(filename: string, type: string, content: string) {
  const boundary = "----orvane-test";
  const body = `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${filename}"\r\nContent-Type: ${type}\r\n\r\n${content}\r\n--${boundary}--\r\n`;
  return { body, headers: { "Content-Type": `multipart/form-data; boundary=${boundary}` } };
}

describe("session attachments", () => {
  it("reads the file field of a multipart form", () => {
    const { body, headers } = multipart("a.txt", "text/plain", "hello\r\nworld");
    const file = readMultipartFile(headers["Content-Type"], Buffer.from(body));
    assert.deepEqual({ ...file, data: file?.data.toString() }, { filename: "a.txt", mediaType: "text/plain", data: "hello\r\nworld" });
  });

  it("uploads, lists processing states, resolves references and refuses unknown formats", async () => {
    const up = (name: string, type: string) => {
      const { body, headers } = multipart(name, type, "%PDF-1.4 content");
      return call(server, `/api/v1/sessions/${mainId}/attachments`, { token, body, headers });
    };
    const ok = await up("report.pdf", "application/pdf");
    assert.equal(ok.status, 200, ok.text);
    const { file_id: fileId, file_ref: fileRef } = ok.body.payload;
    assert.match(fileRef, /^#\{file:[0-9a-f]+\}$/);
    const failing = (await up("fail-scan.pdf", "application/pdf")).body.payload.file_id;
    assert.equal((await up("setup.exe", "application/x-msdownload")).status, 400);

    const statusOf = async (id: string) =>
      (await api(`/sessions/${mainId}/attachments`)).body.payload.find((r: { file_id: string }) => r.file_id === id).processing_status;
    assert.equal(await statusOf(fileId), "pending");
    await new Promise((r) => setTimeout(r, 400));
    assert.equal(await statusOf(fileId), "done");
    assert.equal(await statusOf(failing), "failed");

    const resolved = await api(`/sessions/${mainId}/file-refs/resolve`, { body: { refs: [fileRef, "#{file:ffff}"] } });
    assert.deepEqual(resolved.body.payload.attachments.map((r: { file_id: string }) => r.file_id), [fileId]);
    const again = await api(`/sessions/${mainId}/attachments/${failing}/process`, { body: {} });
    assert.equal(again.body.payload.attachment.processing_status, "pending");
    const caps = (await api("/files/upload-capabilities")).body.payload;
    assert.ok(caps.some((c: { extensions: string[] }) => c.extensions.includes(".md")));
  });
});

describe("stored messages reach the session's sockets", () => {
  it("pushes each message of a run as it is stored, and announces the answer before it streams", async () => {
    const sock = await TestSocket.open(server);
    sock.send("client.auth", { token, session_id: mainId, terminal_id: "t", channel_type: "web" });
    await sock.next("client.auth_ack");
    sock.send("chat.message", { client_message_id: "c9", message: { client_message_id: "c9", content: "hello there", role: "user" }, session_id: mainId });
    const deadline = Date.now() + 5000;
    while (!sock.frames.some((f) => f.type === "session.runtime" && f.payload.status === "idle")) {
      assert.ok(Date.now() < deadline, "run did not end");
      await new Promise((r) => setTimeout(r, 10));
    }
    const pushed = sock.frames.filter((f) => f.type === "session.sync_message").flatMap((f) => f.payload.messages);
    assert.deepEqual(pushed.map((m: { role: string }) => m.role), ["user", "assistant"]);
    const answerId = pushed[1].id;
    const types = sock.frames.map((f) => (f.type === "chat.runtime" ? `runtime:${f.payload.assistant_message_id}` : f.type));
    assert.ok(types.indexOf(`runtime:${answerId}`) < types.indexOf("chat.stream_chunk"), types.join(","));
    // the answer is stored (and pushed) before the round's final status
    const pushedAt = sock.frames.findIndex((f) => f.type === "session.sync_message" && f.payload.messages[0].id === answerId);
    assert.ok(pushedAt < sock.frames.findIndex((f) => f.type === "chat.runtime" && f.payload.status === "done"));
    sock.close();
  });
});
