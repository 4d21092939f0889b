import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { features } from "../src/features/index.ts";
import { chooseScript, chunksOf, contentText } from "../src/features/sessions-agent.ts";
import { createSessionsFeature, SYNC_BATCH_SIZE } from "../src/features/sessions.ts";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn, TestSocket } from "./helpers.ts";

let server: DevServer;
let token: string;
let sessionId: string;

before(async () => {
  const fast = createSessionsFeature({ stepMs: 2 });
  server = await startDevServer({
    listen: "127.0.0.1:0",
    log: () => {},
    features: [...features.filter((f) => f.name !== "sessions"), fast],
  });
  token = (await signIn(server)).access_token;
  const main = await call(server, "/api/v1/sessions/ensure-main", { token });
  sessionId = main.body.payload.id;
});
after(() => server.close());

async function channel(session = sessionId): Promise<TestSocket> {
  const sock = await TestSocket.open(server);
  sock.send("client.auth", { token, session_id: session, terminal_id: "t1", channel_type: "web" });
  await sock.next("client.auth_ack");
  return sock;
}

function say(sock: TestSocket, text: string, clientMessageId = `cm-${Math.random()}`) {
  sock.send("chat.message", {
    client_message_id: clientMessageId,
    message: { client_message_id: clientMessageId, content: text, role: "user" },
    session_id: sessionId,
  });
  return clientMessageId;
}

/** Waits for the n-th frame matching the predicate. */
async function until(sock: TestSocket, match: (frame: any) => boolean, count = 1, timeoutMs = 5000): Promise<any> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = sock.frames.filter(match);
    if (found.length >= count) return found[count - 1];
    if (Date.now() > deadline) throw new Error(`timed out; frames: ${sock.frames.map((f) => f.type).join(",")}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

const roundEnd = (f: any) => f.type === "session.runtime" && f.payload.status === "idle";

async function messages(): Promise<any[]> {
  const r = await call(server, `/api/v1/sessions/${sessionId}/messages?limit=1000`, { token });
  return r.body.payload.list;
}

describe("scripted agent helpers", () => {
  it("chooses the script by the first trigger word found", () => {
    const table: [string, string][] = [
      ["please use a TOOL", "tools"],
      ["/compress", "compress"],
      ["ask me a question", "question"],
      ["needs approval for a tool", "approval"],
      ["make a plan", "plan"],
      ["a long one", "long"],
      ["fail now", "fail"],
      ["hello", "answer"],
    ];
    for (const [text, script] of table) assert.equal(chooseScript(text), script, text);
  });

  it("reads text parts of content and splits streams into pieces", () => {
    assert.equal(contentText([{ type: "text", text: "a" }, { type: "file", file: {} }, { type: "text", text: "b" }]), "a\nb");
    assert.equal(contentText(null), "");
    assert.deepEqual(chunksOf("abcdefg", 3), ["abc", "def", "g"]);
  });
});

describe("sessions over HTTP", () => {
  it("lists the main session, which ensure-main returns again", async () => {
    const list = await call(server, "/api/v1/sessions", { token });
    assert.equal(list.body.payload.length, 1);
    assert.equal(list.body.payload[0].session_type, "main");
    assert.match(sessionId, /^[0-9a-f]+$/);
    const again = await call(server, "/api/v1/sessions/ensure-main", { token });
    assert.equal(again.body.payload.id, sessionId);
    const meta = await call(server, `/api/v1/sessions/${sessionId}/meta`, { token });
    assert.equal(meta.body.payload.session_id, sessionId);
  });

  it("refuses another user's or an unknown session and bad paging values", async () => {
    for (const path of [`/sessions/ffff/messages`, `/sessions/ffff/meta`, `/plans?session_id=ffff`]) {
      assert.equal((await call(server, `/api/v1${path}`, { token })).status, 404, path);
    }
    for (const query of ["limit=0", "limit=abc", "before_message_id=zz"]) {
      assert.equal((await call(server, `/api/v1/sessions/${sessionId}/messages?${query}`, { token })).status, 400, query);
    }
    assert.equal((await call(server, "/api/v1/sessions")).status, 401);
  });
});

describe("sessions over the channel", () => {
  it("streams an answer with the whole text so far in each chunk and stores both messages with growing ids", async () => {
    const sock = await channel();
    const clientId = say(sock, "hello there");
    await until(sock, roundEnd);
    const chunks = sock.frames.filter((f) => f.type === "chat.stream_chunk").map((f) => f.payload);
    assert.ok(chunks.length > 3);
    for (let i = 1; i < chunks.length; i++) {
      assert.ok(chunks[i].text.startsWith(chunks[i - 1].text) && chunks[i].reasoning_content.startsWith(chunks[i - 1].reasoning_content));
    }
    const done = await until(sock, (f) => f.type === "chat.runtime" && f.payload.status === "done");
    const stored = await messages();
    const [question, answer] = stored.slice(-2);
    assert.equal(question.client_message_id, clientId);
    assert.equal(answer.id, done.payload.assistant_message_id);
    assert.equal(answer.id, chunks[0].message_id);
    assert.ok(BigInt(`0x${question.id}`) < BigInt(`0x${answer.id}`));
    assert.deepEqual(answer.content.find((p: any) => p.type === "text").text, chunks[chunks.length - 1].text);
    sock.close();
  });

  it("reports tool calls from pending to done and stores their results", async () => {
    const sock = await channel();
    say(sock, "use a tool please");
    await until(sock, roundEnd);
    const calls = sock.frames.filter((f) => f.type === "chat.tool_call").map((f) => f.payload);
    const byCall = new Map<string, string[]>();
    for (const c of calls) byCall.set(c.tool_call_id, [...(byCall.get(c.tool_call_id) ?? []), c.status]);
    assert.equal(byCall.size, 2);
    for (const statuses of byCall.values()) assert.deepEqual(statuses, ["pending", "running", "done"]);
    const tools = (await messages()).filter((m) => m.role === "tool");
    assert.deepEqual(
      tools.slice(-2).map((m) => m.content[0].tool_result.tool_call_id),
      [...byCall.keys()],
    );
    sock.close();
  });

  it("waits for an approval answer and finishes the tool call with it", async () => {
    const sock = await channel();
    say(sock, "this needs approval");
    const request = await until(sock, (f) => f.type === "approval.request");
    assert.equal(request.payload.session_id, sessionId);
    assert.match(request.payload.approval_ref, /^@\{approval:[0-9a-f]+\}$/);
    // a socket that connects now sees the open request too
    const late = await channel();
    await until(late, (f) => f.type === "approval.request");
    late.close();
    say(sock, `${request.payload.approval_ref} reject`);
    await until(sock, roundEnd);
    const last = sock.frames.filter((f) => f.type === "chat.tool_call").pop();
    assert.equal(last.payload.status, "error");
    sock.close();
  });

  it("queues guidance during a run, deletes it on request and answers the rest after the run", async () => {
    const sock = await channel();
    say(sock, "a long task");
    await until(sock, (f) => f.type === "chat.stream_chunk");
    say(sock, "drop this one", "cm-drop");
    const queued = await until(sock, (f) => f.type === "chat.guidance" && f.payload.items.length === 1);
    sock.send("chat.delete_guidance", { guidance_id: queued.payload.items[0].id, session_id: sessionId });
    await until(sock, (f) => f.type === "chat.guidance" && f.payload.items.length === 0);
    sock.send("chat.delete_guidance", { guidance_id: "nope", session_id: sessionId });
    assert.equal((await until(sock, (f) => f.type === "error")).payload.code, "DELETE_GUIDANCE_FAILED");
    say(sock, "then this", "cm-keep");
    await until(sock, roundEnd, 2, 15_000);
    const stored = await messages();
    assert.ok(stored.some((m) => m.client_message_id === "cm-keep"));
    assert.ok(!stored.some((m) => m.client_message_id === "cm-drop"));
    sock.close();
  });

  it("interrupts a run, and refuses an interrupt without one", async () => {
    const sock = await channel();
    say(sock, "a long task");
    await until(sock, (f) => f.type === "chat.stream_chunk");
    sock.send("chat.interrupt", { session_id: sessionId });
    await until(sock, (f) => f.type === "chat.runtime" && f.payload.status === "interrupted");
    await until(sock, (f) => roundEnd(f) && f.payload.last_round_status === "interrupted");
    sock.send("chat.interrupt", { session_id: sessionId });
    assert.equal((await until(sock, (f) => f.type === "error")).payload.code, "CONTEXT_NOT_FOUND");
    sock.close();
  });

  it("ends a failing run with an error code and an error round", async () => {
    const sock = await channel();
    say(sock, "fail please");
    const error = await until(sock, (f) => f.type === "error");
    assert.deepEqual([error.payload.code, error.payload.session_id], ["BRAIN_HANDLE_FAILED", sessionId]);
    await until(sock, (f) => roundEnd(f) && f.payload.last_round_status === "error");
    sock.close();
  });

  it("syncs in batches from a cursor and ends with the last id", async () => {
    const sock = await channel();
    while ((await messages()).length <= SYNC_BATCH_SIZE) {
      const before = sock.frames.filter(roundEnd).length;
      say(sock, "hi");
      await until(sock, roundEnd, before + 1);
    }
    const all = await messages();
    sock.frames.splice(0); // the runs' own pushes are not part of the reply
    sock.send("session.sync_request", { last_message_id: "", session_id: sessionId });
    const end = await until(sock, (f) => f.type === "session.sync_end");
    const batches = sock.frames.filter((f) => f.type === "session.sync_message").map((f) => f.payload);
    assert.deepEqual(batches.map((b) => b.has_more), [true, false]);
    assert.deepEqual(batches.flatMap((b) => b.messages.map((m: any) => m.id)), all.map((m) => m.id));
    assert.equal(end.payload.last_message_id, all[all.length - 1].id);

    const cursor = all[all.length - 3].id;
    sock.send("session.sync_request", { last_message_id: cursor, session_id: sessionId });
    await until(sock, (f) => f.type === "session.sync_end", 2);
    const tail = sock.frames.filter((f) => f.type === "session.sync_message").pop().payload;
    assert.deepEqual(tail.messages.map((m: any) => m.id), all.slice(-2).map((m) => m.id));

    sock.send("session.sync_request", { last_message_id: "zz", session_id: sessionId });
    assert.equal((await until(sock, (f) => f.type === "error")).payload.code, "INVALID_SESSION_SYNC_REQUEST");
    sock.send("session.sync_request", { last_message_id: "", session_id: "ffff" });
    assert.equal((await until(sock, (f) => f.type === "error", 2)).payload.code, "SESSION_NOT_FOUND");
    sock.close();

    const page = await call(server, `/api/v1/sessions/${sessionId}/messages?limit=2&before_message_id=${cursor}`, { token });
    assert.deepEqual(page.body.payload.list.map((m: any) => m.id), all.slice(-5, -3).map((m) => m.id));
    assert.equal(page.body.payload.total, all.length);
  });
});
