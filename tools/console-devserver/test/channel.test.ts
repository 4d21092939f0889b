import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { WebSocket } from "ws";
import { ChannelError } from "../src/channel.ts";
import { features } from "../src/features/index.ts";
import type { Feature } from "../src/features/registry.ts";
import { channelOriginAllowed, startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn, TestSocket } from "./helpers.ts";

// A feature used only here: echoes pings, refuses "boom" with a code of its own.
const received: string[] = [];
const echo: Feature = {
  name: "echo",
  register(ctx) {
    ctx.onFrame("test.ping", (conn, payload) => {
      received.push(String(payload.text));
      conn.send("test.pong", { text: payload.text, user: conn.user!.user_name, session_id: conn.sessionId });
    });
    ctx.onFrame("test.boom", () => {
      throw new ChannelError("SESSION_NOT_FOUND", "no such session");
    });
  },
};

let server: DevServer;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {}, features: [...features, echo] });
});
after(() => server.close());

async function authed(sessionId = "s1") {
  const { access_token } = await signIn(server);
  const sock = await TestSocket.open(server);
  sock.send("client.auth", { token: access_token, session_id: sessionId, terminal_id: "t1", channel_type: "web" });
  await sock.next("client.auth_ack");
  return sock;
}

describe("channel handshake", () => {
  it("acknowledges a good token with channel and connection ids, then routes frames", async () => {
    const sock = await authed("s-42");
    const ack = sock.frames[0];
    assert.equal(ack.type, "client.auth_ack");
    assert.equal(ack.v, 1);
    assert.match(ack.payload.channel_id, /^web:/);
    assert.match(ack.payload.connection_id, /^conn_/);
    sock.send("test.ping", { text: "hello", session_id: "s-42" });
    const pong = await sock.next("test.pong");
    assert.deepEqual(pong.payload, { text: "hello", user: "demo", session_id: "s-42" });
    sock.close();
  });

  it("answers a bad token with AUTH_FAILED and closes", async () => {
    for (const token of ["", "garbage", "a.b.c"]) {
      const sock = await TestSocket.open(server);
      sock.send("client.auth", { token, session_id: "s1" });
      const err = await sock.next("error");
      assert.equal(err.payload.code, "AUTH_FAILED");
      assert.equal(await sock.closed(), 4001);
      assert.equal(sock.frames.some((f) => f.type === "client.auth_ack"), false);
    }
  });

  it("does not handle frames sent before authentication", async () => {
    const before = received.length;
    const sock = await TestSocket.open(server);
    sock.send("test.ping", { text: "early" });
    const err = await sock.next("error");
    assert.equal(err.payload.code, "channel_not_ready");
    await sock.closed();
    assert.equal(received.length, before);
  });

  it("answers malformed, unknown and failing frames with error codes and keeps the socket", async () => {
    const sock = await authed();
    const cases: [() => void, string][] = [
      [() => sock.ws.send("not json"), "unsupported_packet"],
      [() => sock.ws.send(JSON.stringify({ v: 1, payload: {} })), "unsupported_packet"],
      [() => sock.send("test.ping", {}, { v: 2 }), "protocol_version_mismatch"],
      [() => sock.send("no.such.type", { session_id: "s1" }), "UNSUPPORTED"],
      [() => sock.send("test.boom", { session_id: "s1" }), "SESSION_NOT_FOUND"],
    ];
    for (const [send, code] of cases) {
      sock.frames.length = 0;
      send();
      assert.equal((await sock.next("error")).payload.code, code);
    }
    assert.equal(sock.closeCode, null);
    sock.close();
  });

  it("checks the Origin of socket upgrades", async () => {
    const cases: [string | undefined, boolean][] = [
      [undefined, true],
      ["orvane://console", true],
      ["http://127.0.0.1:5173", true],
      ["http://localhost:4000", true],
      ["https://evil.example", false],
      ["http://127.0.0.1.evil.example", false],
      ["null", false],
      ["orvane://other", false],
    ];
    for (const [origin, allowed] of cases) assert.equal(channelOriginAllowed(origin), allowed, String(origin));
    await assert.rejects(TestSocket.open(server, "https://evil.example"), /403/);
    (await TestSocket.open(server, "orvane://console")).close();
  });

  it("sign-out sends AUTH_FAILED to the sign-in's sockets", async () => {
    const { access_token } = await signIn(server);
    const sock = await TestSocket.open(server);
    sock.send("client.auth", { token: access_token, session_id: "s1" });
    await sock.next("client.auth_ack");
    await call(server, "/api/v1/auth/logout", { method: "POST", token: access_token });
    assert.equal((await sock.next("error")).payload.code, "AUTH_FAILED");
    assert.equal(await sock.closed(), 4001);
  });
});

describe("channel control", () => {
  it("injects frames into a session's sockets and drops them", async () => {
    const a = await authed("sess-a");
    const b = await authed("sess-b");
    const sent = await call(server, "/__control/frames", { body: { session_id: "sess-a", frame: { type: "chat.notice", payload: { code: "model_processing", session_id: "sess-a" } } } });
    assert.equal(sent.body.payload.sent, 1);
    assert.equal((await a.next("chat.notice")).payload.code, "model_processing");
    await call(server, "/__control/frames", { body: { session_id: "sess-b", raw: "{broken" } });
    assert.equal((await b.next("(not json)")).text, "{broken");
    const dropped = await call(server, "/__control/sockets/drop", { body: { session_id: "sess-b" } });
    assert.equal(dropped.body.payload.dropped, 1);
    await b.closed();
    assert.equal(b.frames.some((f) => f.type === "chat.notice"), false);
    assert.equal(a.closeCode, null);
    a.close();
  });

  it("is absent without --control", async () => {
    const plain = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
    try {
      const r = await fetch(plain.url + "/__control/state");
      assert.equal(r.status, 404);
      const ws = new WebSocket(plain.url.replace("http:", "ws:") + "/api/ws/other");
      await assert.rejects(new Promise((res, rej) => (ws.once("open", res), ws.once("error", rej))), /404/);
    } finally {
      await plain.close();
    }
  });
});
