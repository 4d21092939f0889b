import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { consoleRedirect } from "../src/features/auth.ts";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
const quiet = () => {};

before(async () => {
  server = await startDevServer({
    listen: "127.0.0.1:0",
    control: true,
    log: quiet,
    users: [{ user_name: "bob", password: "bob-pass" }],
  });
});
after(() => server.close());

describe("token endpoint", () => {
  it("signs in with a password and the token opens /me/state", async () => {
    const t = await signIn(server);
    assert.equal(t.expires_in, 3600);
    assert.ok(Math.abs(t.expires_at - (Math.floor(Date.now() / 1000) + 3600)) <= 2);
    const me = await call(server, "/api/v1/me/state", { token: t.access_token });
    assert.equal(me.status, 200);
    assert.deepEqual(
      { name: me.body.payload.user_name, admin: me.body.payload.is_admin, setup: me.body.payload.setup_required },
      { name: "demo", admin: true, setup: false },
    );
  });

  it("refuses bad password grants with a readable message", async () => {
    const cases: [unknown, number, RegExp][] = [
      [{ grant_type: "password", username: "demo", password: "wrong" }, 401, /Invalid user name or password/],
      [{ grant_type: "password", username: "nobody", password: "orvane-demo" }, 401, /Invalid user name or password/],
      [{ grant_type: "password", username: "ldap-demo", password: "orvane-demo" }, 401, /Invalid/], // directory account is not local
      [{ grant_type: "password", username: "  ", password: "x" }, 400, /required/],
      [{ grant_type: "client_credentials" }, 400, /unsupported grant_type/],
      ["{not json", 400, /not valid JSON/],
    ];
    for (const [body, status, message] of cases) {
      const r = await call(server, "/api/v1/auth/token", { body });
      assert.equal(r.status, status, JSON.stringify(body));
      assert.equal(r.body.code === 1, false);
      assert.match(r.body.message, message);
    }
  });

  it("renews with the refresh token once: the used one is refused afterwards", async () => {
    const t = await signIn(server);
    const renewed = await call(server, "/api/v1/auth/token", { body: { grant_type: "refresh_token", refresh_token: t.refresh_token, client_id: "orvane-web" } });
    assert.equal(renewed.status, 200);
    const next = renewed.body.payload;
    assert.notEqual(next.refresh_token, t.refresh_token);
    assert.equal((await call(server, "/api/v1/me/state", { token: next.access_token })).status, 200);
    const reused = await call(server, "/api/v1/auth/token", { body: { grant_type: "refresh_token", refresh_token: t.refresh_token } });
    assert.equal(reused.status, 401);
  });

  it("honours --token-ttl: the access token dies, the refresh token still renews", async () => {
    const short = await startDevServer({ listen: "127.0.0.1:0", tokenTtlSeconds: 1, log: quiet });
    try {
      const t = await signIn(short);
      assert.equal(t.expires_in, 1);
      await new Promise((r) => setTimeout(r, 2100));
      assert.equal((await call(short, "/api/v1/me/state", { token: t.access_token })).status, 401);
      const renewed = await call(short, "/api/v1/auth/token", { body: { grant_type: "refresh_token", refresh_token: t.refresh_token } });
      assert.equal((await call(short, "/api/v1/me/state", { token: renewed.body.payload.access_token })).status, 200);
    } finally {
      await short.close();
    }
  });

  it("sign-out ends the access and refresh tokens of that sign-in only", async () => {
    const a = await signIn(server);
    const b = await signIn(server);
    assert.equal((await call(server, "/api/v1/auth/logout", { method: "POST", token: a.access_token })).status, 200);
    assert.equal((await call(server, "/api/v1/me/state", { token: a.access_token })).status, 401);
    assert.equal((await call(server, "/api/v1/auth/token", { body: { grant_type: "refresh_token", refresh_token: a.refresh_token } })).status, 401);
    assert.equal((await call(server, "/api/v1/me/state", { token: b.access_token })).status, 200);
  });
});

describe("access rules", () => {
  it("answers 401 without or with a rejected bearer and 403 for non-administrators", async () => {
    const bob = await signIn(server, "bob", "bob-pass");
    const cases: [string, string | undefined, number][] = [
      ["/api/v1/me/state", undefined, 401],
      ["/api/v1/me/state", "not-a-token", 401],
      ["/api/v1/me/state", bob.access_token.slice(0, -2) + "xx", 401],
      ["/api/v1/setup", undefined, 200],
      ["/api/v1/admin/setup/complete", bob.access_token, 403],
      ["/api/v1/no/such/thing", bob.access_token, 404],
    ];
    for (const [path, token, status] of cases) {
      const method = path.includes("complete") ? "POST" : "GET";
      const r = await call(server, path, { method, token });
      assert.equal(r.status, status, `${path} ${token?.slice(0, 8)}`);
      assert.equal(typeof r.body.code, "number");
    }
  });

  it("keeps preferences per user and refuses unlisted values", async () => {
    const bob = await signIn(server, "bob", "bob-pass");
    const demo = await signIn(server);
    const saved = await call(server, "/api/v1/me/preferences", { token: bob.access_token, body: { response_language_mode: "en", reply_detail: "normal", workflow_style: "direct", stable_rules: ["be brief"] } });
    assert.equal(saved.body.payload.response_language_mode, "en");
    assert.equal((await call(server, "/api/v1/me/preferences", { token: bob.access_token })).body.payload.stable_rules[0], "be brief");
    assert.equal((await call(server, "/api/v1/me/preferences", { token: demo.access_token })).body.payload.response_language_mode, "zh");
    const bad = await call(server, "/api/v1/me/preferences", { token: bob.access_token, body: { response_language_mode: "fr" } });
    assert.equal(bad.status, 400);
    assert.equal((await call(server, "/api/v1/me/preferences", { token: bob.access_token })).body.payload.response_language_mode, "en");
  });
});

describe("enterprise sign-in", () => {
  it("lists a directory and a single sign-on provider", async () => {
    const r = await call(server, "/api/v1/auth/enterprise/providers");
    assert.deepEqual(r.body.payload.map((p: any) => `${p.provider_key}:${p.type}`), ["corp-ldap:ldap", "corp-sso:oidc"]);
  });

  it("signs directory accounts in through the provider's token path only", async () => {
    const ok = await call(server, "/api/v1/auth/enterprise/corp-ldap/token", { body: { username: " ldap-demo ", password: "orvane-demo", channel_type: "web", terminal_id: "t" } });
    assert.equal(ok.status, 200);
    const me = await call(server, "/api/v1/me/state", { token: ok.body.payload.access_token });
    assert.equal(me.body.payload.user_name, "ldap-demo");
    assert.equal((await call(server, "/api/v1/auth/enterprise/corp-ldap/token", { body: { username: "demo", password: "orvane-demo" } })).status, 401);
    assert.equal((await call(server, "/api/v1/auth/enterprise/corp-sso/token", { body: { username: "ldap-demo", password: "orvane-demo" } })).status, 400);
    assert.equal((await call(server, "/api/v1/auth/enterprise/nope/token", { body: { username: "a", password: "b" } })).status, 404);
  });

  it("accepts only console addresses as the single sign-on return", () => {
    const cases: [string | null, string | null][] = [
      [null, "/login"],
      ["", "/login"],
      ["/login?destination=%2Fapp%2Fskills", "/login?destination=%2Fapp%2Fskills"],
      ["/login#old", "/login"],
      ["//evil.example/login", null],
      ["/\\evil.example", null],
      ["https://evil.example/login", null],
      ["http://evil.example/login", null],
      ["http://127.0.0.1:5173/login?x=1", "http://127.0.0.1:5173/login?x=1"],
      ["http://localhost:9/login", "http://localhost:9/login"],
      ["http://user@127.0.0.1/login", null],
      ["orvane://console/login", "orvane://console/login"],
      ["orvane://other/login", null],
      ["javascript:alert(1)", null],
    ];
    for (const [input, expected] of cases) assert.equal(consoleRedirect(input), expected, String(input));
  });

  it("walks the sign-in page back to the console with a working enterprise_auth fragment", async () => {
    const start = await call(server, "/api/v1/auth/enterprise/corp-sso/start?channel_type=web&terminal_id=t9&redirect=%2Flogin%3Fdestination%3D%252Fapp");
    assert.equal(start.status, 200);
    assert.match(start.text, /<form method="post" action="authorize">/);
    assert.match(start.text, /name="redirect" value="\/login\?destination=%2Fapp"/);
    assert.equal((await call(server, "/api/v1/auth/enterprise/corp-sso/start?redirect=https%3A%2F%2Fevil.example")).status, 400);

    const form = (fields: Record<string, string>) => ({ body: new URLSearchParams(fields).toString(), headers: { "Content-Type": "application/x-www-form-urlencoded" } });
    const wrong = await call(server, "/api/v1/auth/enterprise/corp-sso/authorize", form({ redirect: "/login", username: "demo", password: "nope" }));
    assert.equal(wrong.status, 401);
    assert.match(wrong.text, /Invalid user name or password/);
    const tampered = await call(server, "/api/v1/auth/enterprise/corp-sso/authorize", form({ redirect: "https://evil.example/", username: "demo", password: "orvane-demo" }));
    assert.equal(tampered.status, 400);

    const done = await call(server, "/api/v1/auth/enterprise/corp-sso/authorize", form({ redirect: "/login?destination=%2Fapp", username: "demo", password: "orvane-demo" }));
    assert.equal(done.status, 200);
    const href = /id="sso-return" href="([^"]+)"/.exec(done.text)![1].replace(/&amp;/g, "&");
    const [path, fragment] = href.split("#");
    assert.equal(path, "/login?destination=%2Fapp");
    const value = new URLSearchParams(fragment).get("enterprise_auth")!;
    const reply = JSON.parse(Buffer.from(value, "base64url").toString("utf8"));
    assert.equal((await call(server, "/api/v1/me/state", { token: reply.access_token })).body.payload.user_name, "demo");
    assert.ok(reply.refresh_token && reply.expires_in > 0);
  });
});

describe("injected faults", () => {
  it("fail the next N matching calls, then the server answers normally", async () => {
    const t = await signIn(server);
    const ctl = (path: string, body: unknown) => call(server, `/__control/${path}`, { body });
    await ctl("faults", { kind: "5xx", count: 2, path: "/me/state", status: 502 });
    await ctl("faults", { kind: "non-json", path: "/setup" });
    assert.equal((await call(server, "/api/v1/me/preferences", { token: t.access_token })).status, 200); // other path untouched
    assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 502);
    assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 502);
    assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 200);
    const nonJson = await call(server, "/api/v1/setup");
    assert.equal(nonJson.body, undefined);
    assert.match(nonJson.text, /not json/);

    await ctl("faults", { kind: "401" });
    assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 401);
    assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 200);

    await ctl("delay", { delay_ms: 300, path: "/setup" });
    const started = Date.now();
    assert.equal((await call(server, "/api/v1/setup")).status, 200);
    assert.ok(Date.now() - started >= 280);

    await ctl("faults", { kind: "reset", path: "/setup" });
    await assert.rejects(call(server, "/api/v1/setup"));
    assert.equal((await call(server, "/__control/faults", { body: { kind: "5xx", status: 404 } })).status, 400);
    assert.equal((await call(server, "/__control/faults", { body: "kind=401", headers: { "Content-Type": "text/plain" } })).status, 415);
  });

  it("revocation makes the user's tokens fail", async () => {
    const t = await signIn(server, "bob", "bob-pass");
    const r = await call(server, "/__control/revoke", { body: { user_name: "bob" } });
    assert.ok(r.body.payload.sign_ins >= 1);
    assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 401);
  });
});
