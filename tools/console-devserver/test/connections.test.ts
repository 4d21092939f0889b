import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
const lines: string[] = [];
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: (line) => lines.push(line) });
  token = (await signIn(server)).access_token;
});
after(() => server.close());

const PASSWORD = "mail-pass-7Qx2Lm9Wz";

async function control(path: string, body?: unknown) {
  const res = await fetch(`${server.url}/__control/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await res.json()) as { code: number; message: string; payload: any };
}

const api = (path: string, body?: unknown, method?: string) => call(server, `/api/v1${path}`, { token, body, method });

async function open(cardId: string) {
  const r = await api("/connector-channels", { connector_card_id: cardId });
  assert.equal(r.status, 200, r.text);
  return r.body.payload as { id: string; connector_channel_id: string; connection_descriptor: unknown };
}

const auth = (op: string, body: Record<string, unknown>) => api(`/connector-channels/auth/${op}`, body);

describe("connector channels", () => {
  it("opens one channel per single-mode card, gives it a session, logs out and deletes", async () => {
    const catalog = await api("/connector-channels/catalog");
    assert.deepEqual(
      catalog.body.payload.map((c: { connector_card_id: string }) => c.connector_card_id),
      ["relay-chat", "mail-bridge", "team-hub"],
    );
    const first = await open("relay-chat");
    const again = await open("relay-chat");
    assert.equal(again.id, first.id, "a single-mode card reopens the user's channel");
    assert.equal(first.connection_descriptor, null);
    const list = (await api("/connector-channels")).body.payload;
    const channel = list.find((c: { id: string }) => c.id === first.id);
    assert.equal(channel.auth_status, "unauthenticated");
    assert.equal(channel.connector.connector_card_id, "relay-chat");
    const sessions = (await api("/sessions")).body.payload;
    assert.ok(
      sessions.some((s: { id: string }) => s.id === channel.session_id),
      "the dedicated session is listed",
    );

    const hubA = await open("team-hub");
    const hubB = await open("team-hub");
    assert.notEqual(hubA.id, hubB.id, "a multiple-mode card opens a new channel each time");

    for (const [body, status, message] of [
      [{}, 400, /exactly one/],
      [{ connector_card_id: "relay-chat", user_connector_id: first.id }, 400, /exactly one/],
      [{ connector_card_id: "nope" }, 404, /connector not found/],
      [{ user_connector_id: "uc-missing" }, 404, /channel not found/],
    ] as const) {
      const r = await api("/connector-channels", body);
      assert.equal(r.status, status, JSON.stringify(body));
      assert.match(r.body.message, message);
    }

    assert.equal((await api(`/connector-channels/${hubB.id}/auth/logout`, {})).status, 200);
    assert.equal((await api(`/connector-channels/${hubB.id}`, undefined, "DELETE")).status, 200);
    assert.equal((await api(`/connector-channels/${hubB.id}`, undefined, "DELETE")).status, 404);
  });

  it("walks a QR session through issued, scanned, expired, refreshed and authorised; cancel after success is ignored", async () => {
    const channel = await open("relay-chat");
    const ids = { connector_card_id: "relay-chat", connector_channel_id: channel.connector_channel_id };
    const start = await auth("start", { ...ids, flow_id: "" });
    const issued = start.body.payload;
    assert.equal(issued.status, "pending");
    assert.equal(issued.flow_id, "qr");
    assert.match(issued.qr_code_image, /^data:image\/svg\+xml;base64,/);
    assert.ok(issued.expires_at > Date.now());
    const poll = (refresh = false) =>
      auth("status", { ...ids, auth_session_id: issued.auth_session_id, flow_id: "qr", refresh });

    assert.equal((await control("connections/qr", { action: "scan" })).payload.status, "scanned");
    assert.equal((await poll()).body.payload.status, "scanned");
    await control("connections/qr", { action: "expire" });
    assert.equal((await poll()).body.payload.status, "expired");
    const refreshed = (await poll(true)).body.payload;
    assert.equal(refreshed.status, "pending");
    assert.notEqual(refreshed.qr_code_image, issued.qr_code_image, "a refresh issues a new code");
    await control("connections/qr", { action: "authorize" });
    const done = (await poll()).body.payload;
    assert.equal(done.status, "authenticated");
    assert.equal(done.connection_descriptor.connection.status, "connected");
    const listed = (await api("/connector-channels")).body.payload.find((c: { id: string }) => c.id === channel.id);
    assert.equal(listed.auth_status, "authenticated");
    const cancel = await auth("cancel", { ...ids, auth_session_id: issued.auth_session_id });
    assert.equal(cancel.body.payload.status, "ignored");

    await control("connections/qr", { action: "lose", auth_session_id: issued.auth_session_id });
    const lost = await poll();
    assert.equal(lost.status, 404);
    assert.match(lost.body.message, /auth_session_not_found/);
  });

  it("checks form input, verifies the password on the first status call and never echoes or logs it", async () => {
    const channel = await open("mail-bridge");
    const ids = {
      connector_card_id: "mail-bridge",
      connector_channel_id: channel.connector_channel_id,
      flow_id: "credentials",
    };
    for (const [input, message] of [
      [{ secret_field: PASSWORD }, /unknown field: secret_field/],
      [{ password: 5 }, /input.password must be text/],
      [{ password: "x".repeat(5000) }, /longer than 4096/],
    ] as const) {
      const r = await auth("start", { ...ids, input });
      assert.equal(r.status, 400);
      assert.match(r.body.message, message);
      assert.ok(!r.text.includes(PASSWORD));
    }
    const missing = (await auth("start", { ...ids, input: { account: "me@example.com" } })).body.payload;
    assert.equal(missing.status, "failed");
    assert.match(missing.message, /Password is required/);

    const refused = (await auth("start", { ...ids, input: { account: "me@example.com", password: "wrong" } })).body
      .payload;
    assert.equal(refused.status, "pending");
    const verdict = await auth("status", { ...ids, auth_session_id: refused.auth_session_id });
    assert.equal(verdict.body.payload.status, "failed");

    const ok = (await auth("start", { ...ids, input: { account: "me@example.com", password: PASSWORD } })).body.payload;
    const status = await auth("status", { ...ids, auth_session_id: ok.auth_session_id });
    assert.equal(status.body.payload.status, "authenticated");
    assert.equal(status.body.payload.connection_descriptor.target.account_hint, "me@example.com");
    const list = await api("/connector-channels");
    assert.ok(!list.text.includes(PASSWORD) && !status.text.includes(PASSWORD));
    assert.ok(!lines.some((line) => line.includes(PASSWORD)), "no password in the server log");
  });

  it("needs a listed resource for a multiple-mode card and cancels a pending session", async () => {
    const channel = await open("team-hub");
    const ids = { connector_card_id: "team-hub", connector_channel_id: channel.connector_channel_id };
    assert.match((await auth("start", { ...ids, flow_id: "hub-qr" })).body.message, /resource_key is required/);
    assert.match(
      (await auth("start", { ...ids, flow_id: "hub-qr", resource_key: "ws-other" })).body.message,
      /unknown resource_key/,
    );
    assert.match(
      (await auth("start", { ...ids, flow_id: "nope", resource_key: "ws-sales" })).body.message,
      /unknown flow_id/,
    );
    const started = (await auth("start", { ...ids, flow_id: "hub-qr", resource_key: "ws-sales" })).body.payload;
    assert.equal(started.status, "pending");
    const cancel = await auth("cancel", { ...ids, auth_session_id: started.auth_session_id });
    assert.equal(cancel.body.payload.status, "canceled");
    assert.equal(cancel.body.payload.auth_status, "unauthenticated");
    assert.equal(
      (await auth("cancel", { ...ids, auth_session_id: started.auth_session_id })).body.payload.status,
      "not_found",
    );
    const sessions = await control("connections/auth-sessions");
    assert.ok(
      sessions.payload.every((s: { auth_session_id: string }) => s.auth_session_id !== started.auth_session_id),
    );
  });
});
