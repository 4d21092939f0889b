import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApiTransport } from "../api/transport";
import { changeConsoleLanguage } from "../i18n/instance";
import { startLocalHttpServer, type LocalHttpServer } from "../testing/local-http-server";
import {
  AUTH_STORAGE_KEY,
  IDENTITY_STORAGE_KEY,
  LAST_USERNAME_STORAGE_KEY,
  TERMINAL_ID_STORAGE_KEY,
  createAuthService,
  type AuthEvent,
  type TokenRecord,
} from "./auth-service";

const NOW = 1_700_000_000;

let server: LocalHttpServer;
let auth: ReturnType<typeof createAuthService>;
let events: AuthEvent[];

function base64url(value: unknown): string {
  return Buffer.from(JSON.stringify(value), "utf8").toString("base64url");
}
function signedToken(claims: Record<string, unknown>): string {
  return `${base64url({ alg: "HS256" })}.${base64url(claims)}.signature`;
}
function storeTokens(tokens: Partial<TokenRecord>): void {
  localStorage.setItem(
    AUTH_STORAGE_KEY,
    JSON.stringify({ accessToken: "old", expiresAt: 0, refreshToken: "", ...tokens }),
  );
}
function storedTokens(): TokenRecord | null {
  const raw = localStorage.getItem(AUTH_STORAGE_KEY);
  return raw ? (JSON.parse(raw) as TokenRecord) : null;
}
const tokenReply = (data: Record<string, unknown>) => ({ body: { code: 1, message: "", data } });
const tokenRequests = () => server.requests.filter((request) => request.path === "/api/v1/auth/token");

beforeAll(async () => {
  server = await startLocalHttpServer();
  await changeConsoleLanguage("en-US");
});
afterAll(() => server.close());

beforeEach(() => {
  localStorage.clear();
  server.requests.length = 0;
  auth = createAuthService({ transport: createApiTransport(server.fetch), now: () => NOW });
  events = [];
  auth.subscribe((event) => events.push(event));
});

describe("getAccessToken", () => {
  it.each([
    { name: "unknown expiry is used forever", expiresAt: 0, renews: false },
    { name: "31 seconds left is used as is", expiresAt: NOW + 31, renews: false },
    { name: "30 seconds left is renewed first", expiresAt: NOW + 30, renews: true },
    { name: "an expired token is renewed", expiresAt: NOW - 100, renews: true },
  ])("$name", async ({ expiresAt, renews }) => {
    storeTokens({ accessToken: "old", expiresAt, refreshToken: "r1" });
    server.reply("POST /api/v1/auth/token", tokenReply({ access_token: "new", expires_in: 3600, refresh_token: "r2" }));
    expect(await auth.getAccessToken()).toBe(renews ? "new" : "old");
    expect(tokenRequests()).toHaveLength(renews ? 1 : 0);
    if (renews) {
      expect(JSON.parse(tokenRequests()[0].body)).toEqual({
        grant_type: "refresh_token",
        refresh_token: "r1",
        client_id: "orvane-web",
      });
      expect(storedTokens()).toEqual({
        accessToken: "new",
        expiresAt: NOW + 3600,
        refreshToken: "r2",
        tokenType: "Bearer",
      });
    }
  });

  it("ten callers share one renewal, and a reply without a refresh token keeps the old one", async () => {
    storeTokens({ expiresAt: NOW + 5, refreshToken: "keep-me" });
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    server.reply("POST /api/v1/auth/token", {
      ...tokenReply({ access_token: "fresh", expires_at: NOW + 900 }),
      waitFor: held,
    });
    const callers = Array.from({ length: 10 }, () => auth.getAccessToken());
    release();
    expect(await Promise.all(callers)).toEqual(Array(10).fill("fresh"));
    expect(tokenRequests()).toHaveLength(1);
    expect(storedTokens()?.refreshToken).toBe("keep-me");
    expect(events).toEqual([]);
  });

  it("a sign-out during renewal discards the reply and stays signed out", async () => {
    storeTokens({ expiresAt: NOW, refreshToken: "r1" });
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    server.reply("POST /api/v1/auth/token", { ...tokenReply({ access_token: "late" }), waitFor: held });
    server.reply("POST /api/v1/auth/logout", { body: { code: 1 } });
    const pending = auth.getAccessToken();
    await new Promise((resolve) => setTimeout(resolve, 20));
    await auth.logout();
    release();
    await expect(pending).rejects.toThrow("Session expired");
    expect(auth.hasSession()).toBe(false);
    expect(events.map((event) => event.type)).toEqual(["signed-out"]);
  });

  it("a renewal outrun by a new sign-in does not end the new session", async () => {
    storeTokens({ expiresAt: NOW, refreshToken: "r1" });
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    server.reply("POST /api/v1/auth/token", (request) =>
      JSON.parse(request.body).grant_type === "password"
        ? tokenReply({ access_token: "second-user" })
        : { ...tokenReply({ access_token: "late" }), waitFor: held },
    );
    const pending = auth.getAccessToken();
    await new Promise((resolve) => setTimeout(resolve, 20));
    await auth.loginWithPassword("bob", "pw");
    release();
    await expect(pending).rejects.toThrow("Session expired");
    expect(storedTokens()?.accessToken).toBe("second-user");
    expect(events.map((event) => event.type)).toEqual(["signed-in"]);
  });

  it.each([
    { name: "no token", setup: () => undefined, message: "Not signed in", expired: false },
    {
      name: "no refresh token",
      setup: () => storeTokens({ expiresAt: NOW + 10 }),
      message: "Session expired",
      expired: true,
    },
    {
      name: "a refused renewal",
      setup: () => {
        storeTokens({ expiresAt: NOW + 10, refreshToken: "bad" });
        server.reply("POST /api/v1/auth/token", {
          status: 400,
          body: { code: 4001, message: "refresh token revoked" },
        });
      },
      message: "refresh token revoked",
      expired: true,
    },
  ])("$name ends the sign-in", async ({ setup, message, expired }) => {
    setup();
    await expect(auth.getAccessToken()).rejects.toThrow(message);
    expect(auth.hasSession()).toBe(false);
    expect(events.map((event) => event.type)).toEqual(expired ? ["expired"] : []);
  });

  it("a renewal refused inside a successful HTTP reply ends the sign-in", async () => {
    storeTokens({ expiresAt: NOW + 10, refreshToken: "bad" });
    server.reply("POST /api/v1/auth/token", { status: 200, body: { code: 4001, message: "refresh token revoked" } });
    await expect(auth.getAccessToken()).rejects.toThrow("refresh token revoked");
    expect(auth.hasSession()).toBe(false);
    expect(events.map((event) => event.type)).toEqual(["expired"]);
  });

  it.each([
    {
      name: "a server error",
      reply: { status: 503, body: { code: 5003, message: "upstream down" } },
      message: "upstream down",
    },
    { name: "a 500 without a body", reply: { status: 500, body: "" }, message: "Service is temporarily unavailable" },
    { name: "an unreadable 200", reply: { status: 200, body: "<html>" }, message: "Unexpected server response" },
  ])("$name while renewing fails the call and keeps the sign-in", async ({ reply, message }) => {
    storeTokens({ accessToken: "still-mine", expiresAt: NOW + 10, refreshToken: "r1" });
    server.reply("POST /api/v1/auth/token", reply);
    await expect(auth.getAccessToken()).rejects.toThrow(message);
    expect(auth.hasSession()).toBe(true);
    expect(storedTokens()?.refreshToken).toBe("r1");
    expect(events).toEqual([]);
  });

  it("a network failure while renewing fails the call and keeps the sign-in; the next call renews", async () => {
    storeTokens({ expiresAt: NOW + 10, refreshToken: "r1" });
    let offline = true;
    const flaky = createAuthService({
      transport: createApiTransport((input, init) =>
        offline ? Promise.reject(new TypeError("Failed to fetch")) : server.fetch(input, init),
      ),
      now: () => NOW,
    });
    const seen: AuthEvent[] = [];
    flaky.subscribe((event) => seen.push(event));
    await expect(flaky.getAccessToken()).rejects.toThrow("Failed to fetch");
    expect(flaky.hasSession()).toBe(true);
    offline = false;
    server.reply("POST /api/v1/auth/token", tokenReply({ access_token: "renewed", expires_in: 3600 }));
    expect(await flaky.getAccessToken()).toBe("renewed");
    expect(seen).toEqual([]);
  });
});

describe("sign-in", () => {
  it("password sign-in sends the grant and stores tokens, identity and last user name", async () => {
    server.reply("POST /api/v1/auth/token", tokenReply({ access_token: "opaque", expires_in: 60 }));
    await auth.loginWithPassword("  alice  ", " secret ");
    expect(JSON.parse(tokenRequests()[0].body)).toEqual({
      grant_type: "password",
      username: "alice",
      password: " secret ",
      client_id: "orvane-web",
      channel_type: "web",
      terminal_id: auth.getTerminalID(),
    });
    expect(auth.getIdentity()).toEqual({
      advancedEnabled: false,
      isAdmin: false,
      role: "user",
      userID: "alice",
      userName: "alice",
      userNickname: "alice",
    });
    expect(auth.getLastUserName()).toBe("alice");
    expect(events).toEqual([{ type: "signed-in", principalID: "alice" }]);
  });

  it.each([
    { name: "blank user name", call: () => auth.loginWithPassword("  ", "pw"), message: "Username is required" },
    { name: "empty password", call: () => auth.loginWithPassword("a", ""), message: "Password is required" },
    {
      name: "blank provider",
      call: () => auth.loginWithEnterprisePassword(" ", "a", "pw"),
      message: "Enterprise identity provider is required",
    },
    {
      name: "blank directory password",
      call: () => auth.loginWithEnterprisePassword("corp", "a", "  "),
      message: "Password is required",
    },
  ])("$name fails before sending", async ({ call, message }) => {
    await expect(call()).rejects.toThrow(message);
    expect(server.requests).toHaveLength(0);
  });

  it("a refused sign-in keeps the stored state", async () => {
    server.reply("POST /api/v1/auth/token", { status: 401, body: { code: 1001, message: "wrong password" } });
    await expect(auth.loginWithPassword("alice", "x")).rejects.toThrow("wrong password");
    expect(auth.hasSession()).toBe(false);
    expect(events).toEqual([]);
  });

  it("directory sign-in posts to the provider's token path", async () => {
    server.reply("POST /api/v1/auth/enterprise/corp%20ad/token", tokenReply({ access_token: "t" }));
    await auth.loginWithEnterprisePassword(" corp ad ", " bob ", " pw ");
    expect(JSON.parse(server.requests[0].body)).toEqual({
      username: "bob",
      password: "pw",
      channel_type: "web",
      terminal_id: auth.getTerminalID(),
    });
    expect(auth.getIdentity()?.userID).toBe("bob");
  });

  it.each([
    {
      name: "sub only",
      claims: { sub: "u-9" },
      identity: { userID: "u-9", userName: "u-9", userNickname: "u-9", isAdmin: false, role: "user" },
    },
    {
      name: "numeric id, admin by role",
      claims: { uid: 42, preferred_username: "ann", role: "admin" },
      identity: { userID: "42", userName: "ann", isAdmin: true, role: "admin" },
    },
    {
      name: "admin flag as text",
      claims: { user_id: "7", name: "李雷", is_admin: "true" },
      identity: { userID: "7", userName: "李雷", isAdmin: true },
    },
    {
      name: "no usable name falls back to the typed name",
      claims: { id: "", exp: 1 },
      identity: { userID: "typed", userName: "typed" },
    },
  ])("identity from token claims: $name", async ({ claims, identity }) => {
    server.reply("POST /api/v1/auth/token", tokenReply({ access_token: signedToken(claims) }));
    await auth.loginWithPassword("typed", "pw");
    expect(auth.getIdentity()).toMatchObject({ advancedEnabled: false, ...identity });
  });
});

describe("sign-out and expiry", () => {
  it("expire twice emits one event; the last user name and terminal id survive", async () => {
    server.reply("POST /api/v1/auth/token", tokenReply({ access_token: "t" }));
    await auth.loginWithPassword("carol", "pw");
    const terminalID = auth.getTerminalID();
    auth.expire();
    auth.expire();
    expect(events.map((event) => [event.type, event.principalID])).toEqual([
      ["signed-in", "carol"],
      ["expired", "carol"],
    ]);
    expect(localStorage.getItem(IDENTITY_STORAGE_KEY)).toBeNull();
    expect(localStorage.getItem(LAST_USERNAME_STORAGE_KEY)).toBe("carol");
    expect(localStorage.getItem(TERMINAL_ID_STORAGE_KEY)).toBe(terminalID);
    expect(terminalID).toMatch(/^[0-9a-z]{32}$/);
  });

  it("logout posts with the token, ignores a failure and emits even when nobody was signed in", async () => {
    storeTokens({ accessToken: "a1" });
    server.reply("POST /api/v1/auth/logout", { status: 500 });
    await auth.logout();
    await auth.logout();
    expect(server.requests.map((request) => request.headers.authorization)).toEqual(["Bearer a1"]);
    expect(events.map((event) => event.type)).toEqual(["signed-out", "signed-out"]);
  });

  it("corrupt stored records read as signed out", () => {
    localStorage.setItem(AUTH_STORAGE_KEY, "{not json");
    localStorage.setItem(IDENTITY_STORAGE_KEY, '{"userID":""}');
    expect(auth.hasSession()).toBe(false);
    expect(auth.getIdentity()).toBeNull();
  });
});

describe("single sign-on", () => {
  it("builds the start address with an in-console redirect only", () => {
    const terminal = auth.getTerminalID();
    expect(auth.buildEnterpriseAuthStartURL("okta")).toBe(
      `/api/v1/auth/enterprise/okta/start?channel_type=web&redirect=%2Flogin&terminal_id=${terminal}`,
    );
    expect(auth.buildEnterpriseAuthStartURL("okta", "/app/skills?x=1")).toContain("redirect=%2Fapp%2Fskills%3Fx%3D1");
    expect(auth.buildEnterpriseAuthStartURL("okta", "//evil.example/")).toContain("redirect=%2Flogin&");
  });

  it("completes from the fragment and removes it without a new history entry", () => {
    window.history.replaceState(
      null,
      "",
      `/login?next=%2Fapp#enterprise_auth=${base64url({ access_token: signedToken({ sub: "sso-user" }), expires_in: 10 })}`,
    );
    const before = window.history.length;
    expect(auth.completeEnterpriseAuthFromHash()).toBe(true);
    expect(window.location.hash).toBe("");
    expect(window.location.pathname + window.location.search).toBe("/login?next=%2Fapp");
    expect(window.history.length).toBe(before);
    expect(storedTokens()).toMatchObject({ expiresAt: NOW + 10 });
    expect(events).toEqual([{ type: "signed-in", principalID: "sso-user" }]);
  });

  it.each([
    { name: "no fragment", hash: "" },
    { name: "fragment without the parameter", hash: "#section=2" },
  ])("leaves $name alone", ({ hash }) => {
    window.history.replaceState(null, "", `/login${hash}`);
    expect(auth.completeEnterpriseAuthFromHash()).toBe(false);
    expect(window.location.hash).toBe(hash);
    expect(auth.hasSession()).toBe(false);
  });

  it("a malformed fragment fails and stores nothing", () => {
    window.history.replaceState(null, "", `/login#enterprise_auth=${base64url({ token: "x" })}`);
    expect(() => auth.completeEnterpriseAuthFromHash()).toThrow();
    expect(auth.hasSession()).toBe(false);
    expect(events).toEqual([]);
  });
});
