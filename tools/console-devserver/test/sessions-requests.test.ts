// The agent's questions and approval requests on demand, and how the server takes their answers.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { features } from "../src/features/index.ts";
import { createSessionsFeature } from "../src/features/sessions.ts";
import { REQUEST_KINDS } from "../src/features/sessions-requests.ts";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn, TestSocket } from "./helpers.ts";

let server: DevServer;
let token: string;

before(async () => {
  server = await startDevServer({
    listen: "127.0.0.1:0",
    control: true,
    log: () => {},
    features: [...features.filter((f) => f.name !== "sessions"), createSessionsFeature({ stepMs: 1 })],
  });
  token = (await signIn(server)).access_token;
});
after(() => server.close());

const control = (path: string, body: unknown = {}) => call(server, `/__control/${path}`, { body });

async function subSession(): Promise<string> {
  const r = await control("sessions/sub", { name: "Requests" });
  assert.equal(r.body?.code, 1, r.text);
  return r.body.payload.id;
}

async function socketFor(sessionId: string): Promise<TestSocket> {
  const sock = await TestSocket.open(server);
  sock.send("client.auth", { token, session_id: sessionId, terminal_id: `t-${sessionId}`, channel_type: "web" });
  await sock.next("client.auth_ack");
  return sock;
}

async function frame(sock: TestSocket, match: (f: any) => boolean, what: string): Promise<any> {
  const deadline = Date.now() + 5000;
  for (;;) {
    const found = sock.frames.find(match);
    if (found) return found;
    assert.ok(Date.now() < deadline, `no ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

const say = (sock: TestSocket, sessionId: string, content: string, id: string) =>
  sock.send("chat.message", { client_message_id: id, message: { client_message_id: id, content, role: "user" }, session_id: sessionId });

const roundEnded = (sock: TestSocket) =>
  frame(sock, (f) => f.type === "session.runtime" && f.payload.status === "idle", "end of the round");

describe("requests on demand", () => {
  for (const kind of REQUEST_KINDS) {
    it(`${kind}: sent to the session's sockets, answered by a chat message, then cleared everywhere`, async () => {
      const id = await subSession();
      const sock = await socketFor(id);
      const other = await socketFor(id);
      const r = await control("sessions/request", { session_id: id, kind });
      assert.equal(r.body?.code, 1, r.text);
      const type = kind === "approval" ? "approval.request" : "pending.request";
      const asked = await frame(sock, (f) => f.type === type, type);
      assert.equal(asked.payload.session_id, id);
      if (type === "pending.request") {
        assert.equal(asked.payload.request.session_id, id);
        assert.ok(["approval", "confirm", "select", "multiselect", "supplement", "form"].includes(asked.payload.request.kind));
      } else {
        assert.match(asked.payload.approval_ref, /^@\{approval:[0-9A-F]+\}$/);
      }
      const answer = kind === "approval" ? `${asked.payload.approval_ref.toLowerCase()} approve` : "my answer";
      say(sock, id, answer, `c-${kind}`);
      await frame(other, (f) => f.type === "pending.request" && f.payload.request === null, "cleared request in the other window");
      await roundEnded(sock);
      const stored = (await control("sessions/stored", { session_id: id })).body.payload;
      assert.ok(stored.some((m: any) => m.role === "user" && m.content === answer));
      assert.ok(stored.some((m: any) => m.role === "assistant"));
      sock.close();
      other.close();
    });
  }

  it("refuses an unknown kind, a busy session and an unknown session", async () => {
    const id = await subSession();
    assert.equal((await control("sessions/request", { session_id: id, kind: "poll" })).status, 400);
    assert.equal((await control("sessions/request", { session_id: "abc123", kind: "confirm" })).status, 404);
    assert.equal((await control("sessions/request", { session_id: id, kind: "confirm" })).body?.code, 1);
    assert.equal((await control("sessions/request", { session_id: id, kind: "confirm" })).status, 409);
  });
});

describe("answers that do not fit", () => {
  it("an approval answer naming another approval is refused and the request stays open", async () => {
    const id = await subSession();
    const sock = await socketFor(id);
    await control("sessions/request", { session_id: id, kind: "approval" });
    await frame(sock, (f) => f.type === "approval.request", "approval");
    say(sock, id, "@{approval:abcdef} approve", "c1");
    const refused = await frame(sock, (f) => f.type === "error", "refusal");
    assert.equal(refused.payload.code, "INVALID_PENDING_REPLY");
    assert.equal(refused.payload.session_id, id);
    assert.ok(!sock.frames.some((f) => f.type === "pending.request" && f.payload.request === null));
    sock.close();
  });

  it("a second answer to an approval answered already (in another window) is refused", async () => {
    const id = await subSession();
    const first = await socketFor(id);
    const second = await socketFor(id);
    await control("sessions/request", { session_id: id, kind: "approval" });
    const asked = await frame(second, (f) => f.type === "approval.request", "approval");
    say(first, id, `${asked.payload.approval_ref} 同意`, "c1");
    await roundEnded(first);
    say(second, id, `${asked.payload.approval_ref} 同意`, "c2");
    const refused = await frame(second, (f) => f.type === "error", "refusal");
    assert.equal(refused.payload.code, "INVALID_PENDING_REPLY");
    const stored = (await control("sessions/stored", { session_id: id })).body.payload;
    assert.equal(stored.filter((m: any) => m.role === "user").length, 1);
    first.close();
    second.close();
  });

  it("an answer for a session deleted meanwhile is refused with SESSION_NOT_FOUND", async () => {
    const id = await subSession();
    const sock = await socketFor(id);
    await control("sessions/request", { session_id: id, kind: "select" });
    await frame(sock, (f) => f.type === "pending.request", "question");
    const deleted = await call(server, `/api/v1/sessions/${id}/commands`, { token, body: { command: "/delete" } });
    assert.equal(deleted.body?.payload?.outcome, "deleted", deleted.text);
    say(sock, id, "markdown", "c1");
    const refused = await frame(sock, (f) => f.type === "error", "refusal");
    assert.equal(refused.payload.code, "SESSION_NOT_FOUND");
    sock.close();
  });
});
