// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { AUTH_STORAGE_KEY, createAuthService, type AuthEvent } from "../auth/auth-service";
import { changeConsoleLanguage } from "../i18n/instance";
import { memoryStorage, startLocalHttpServer, type LocalHttpServer, type Reply } from "../testing/local-http-server";
import { createConsoleApi, type ConsoleApi } from "./console-api";
import { ConsoleApiError } from "./console-api-error";
import { reportErrorLater, shownErrorText } from "./error-report";
import { createApiTransport } from "./transport";

let server: LocalHttpServer;
let storage: Storage;
let auth: ReturnType<typeof createAuthService>;
let api: ConsoleApi;
let events: AuthEvent[];

beforeAll(async () => {
  server = await startLocalHttpServer();
  await changeConsoleLanguage("en-US");
});
afterAll(() => server.close());

beforeEach(() => {
  storage = memoryStorage();
  storage.setItem(AUTH_STORAGE_KEY, JSON.stringify({ accessToken: "tok-1", expiresAt: 0, refreshToken: "" }));
  const transport = createApiTransport(server.fetch);
  auth = createAuthService({ transport, storage: () => storage });
  events = [];
  auth.subscribe((event) => events.push(event));
  api = createConsoleApi({ transport, auth });
  server.requests.length = 0;
});

const nextTick = () => new Promise((resolve) => setTimeout(resolve, 5));

describe("requestJSON failures", () => {
  const cases: { name: string; reply: Reply; error: Partial<ConsoleApiError>; stillSignedIn?: boolean }[] = [
    {
      name: "envelope failure under 200 keeps message and code",
      reply: { body: { code: 0, message: "quota used up" } },
      error: { message: "quota used up", kind: "business", code: 0, status: 200 },
    },
    {
      name: "success false overrides code 1",
      reply: { body: { code: 1, success: false } },
      error: { message: "业务请求失败", kind: "business", code: 1 },
    },
    {
      name: "failing status with envelope message",
      reply: { status: 400, body: { code: 40001, message: "name taken" } },
      error: { message: "name taken", kind: "business", code: 40001, status: 400 },
    },
    {
      name: "404 with a message but no code uses the status text",
      reply: { status: 404, body: { message: "nope" } },
      error: { message: "Request failed: 404", kind: "business", code: 0, status: 404 },
    },
    {
      name: "403 is an authorization error",
      reply: { status: 403, body: { code: 403, message: "" } },
      error: { message: "Request failed: 403", kind: "authorization", status: 403 },
    },
    {
      name: "502 without a body",
      reply: { status: 502 },
      error: { message: "Service is temporarily unavailable. Try again later.", kind: "business", status: 502 },
    },
    {
      name: "204 with an empty body",
      reply: { status: 204 },
      error: { message: "Unexpected server response. Try again later.", kind: "business", status: 204 },
    },
    {
      name: "200 with a body that is not JSON",
      reply: { body: "<html>proxy page</html>" },
      error: { message: "Unexpected server response. Try again later.", kind: "business" },
    },
    {
      name: "401 ends the sign-in",
      reply: { status: 401, body: { code: 401, message: "" } },
      error: { message: "Your session has expired. Please sign in again.", kind: "authentication", status: 401 },
      stillSignedIn: false,
    },
  ];

  it.each(cases)("$name", async ({ name, reply, error, stillSignedIn = true }) => {
    const path = `/case/${encodeURIComponent(name)}`;
    server.reply(`GET /api/v1${path}`, reply);
    const failure = await api.requestJSON(path).catch((caught: unknown) => caught);
    expect(failure).toBeInstanceOf(ConsoleApiError);
    expect(failure).toMatchObject(error);
    expect(auth.hasSession()).toBe(stillSignedIn);
    expect(events.map((event) => event.type)).toEqual(stillSignedIn ? [] : ["expired"]);
  });

  it("a reply that is JSON but no envelope fails with the validation text", async () => {
    server.reply("GET /api/v1/not-envelope", { body: { items: [] } });
    await expect(api.requestJSON("/not-envelope")).rejects.toMatchObject({ kind: "business", message: /code/ });
  });

  it("a network failure is a network error with the platform's detail", async () => {
    const closed = await startLocalHttpServer();
    await closed.close();
    const offline = createConsoleApi({ transport: createApiTransport(closed.fetch), auth });
    const failure = await offline.requestJSON("/anything").catch((caught: unknown) => caught);
    expect(failure).toMatchObject({ kind: "network", status: 0, code: 0 });
    expect((failure as Error).message).toMatch(/^Could not reach the Orvane API\. .*fetch failed/);
  });

  it("without a stored token fails before sending anything", async () => {
    storage.clear();
    await expect(api.requestJSON("/me/state")).rejects.toThrow("Not signed in");
    expect(server.requests).toHaveLength(0);
  });
});

describe("401 handling and reporting", () => {
  it("two 401 replies at once end the sign-in once and toast nothing", async () => {
    server.reply("GET /api/v1/a", { status: 401 });
    server.reply("GET /api/v1/b", { status: 401 });
    const shown: string[] = [];
    const failures = await Promise.all(
      [api.requestJSON("/a"), api.requestJSON("/b")].map((p) => p.catch((e: unknown) => e)),
    );
    failures.forEach((failure) => reportErrorLater(failure, (text) => shown.push(text)));
    await nextTick();
    expect(events).toEqual([{ type: "expired", principalID: "" }]);
    expect(shown).toEqual([]);
  });

  it("a 401 on a public call leaves the sign-in alone", async () => {
    server.reply("GET /api/v1/setup", { status: 401, body: { code: 401, message: "no" } });
    await expect(api.requestPublicJSON("/setup")).rejects.toMatchObject({ kind: "authentication", message: "no" });
    expect(auth.hasSession()).toBe(true);
    expect(events).toEqual([]);
  });

  it("a failure reported by a cache and by the rejection hook is shown once; one shown by the page not at all", async () => {
    server.reply("GET /api/v1/fail", { body: { code: 7, message: "broken" } });
    const first = await api.requestJSON("/fail").catch((e: unknown) => e);
    const second = await api.requestJSON("/fail").catch((e: unknown) => e);
    const shown: string[] = [];
    reportErrorLater(first, (text) => shown.push(text));
    reportErrorLater(first, (text) => shown.push(text));
    reportErrorLater(second, (text) => shown.push(text));
    expect(shownErrorText(second)).toBe("broken");
    reportErrorLater(new Error("local validation"), (text) => shown.push(text));
    await nextTick();
    expect(shown).toEqual(["broken"]);
  });
});

describe("successful replies and requests sent", () => {
  it("payload wins over data and result", async () => {
    server.reply("GET /api/v1/both", { body: { code: 1, data: "from-data", payload: "from-payload", result: "r" } });
    server.reply("GET /api/v1/result", { body: { code: 1, payload: null, result: "from-result" } });
    expect(await api.requestJSON("/both")).toBe("from-payload");
    expect(await api.requestJSON("/result")).toBe("from-result");
  });

  const ok = { body: { code: 1, data: {} } };
  const headerCases: {
    name: string;
    call: () => Promise<unknown>;
    method: string;
    authorization: boolean;
    accept: boolean;
    contentType: RegExp | undefined;
    body: string;
  }[] = [
    {
      name: "signed-in read",
      call: () => api.requestJSON("/h"),
      method: "GET",
      authorization: true,
      accept: true,
      contentType: undefined,
      body: "",
    },
    {
      name: "signed-in write",
      call: () => api.requestJSON("/h", { new_password: "x" }, "POST"),
      method: "POST",
      authorization: true,
      accept: true,
      contentType: /^application\/json$/,
      body: '{"new_password":"x"}',
    },
    {
      name: "public write",
      call: () => api.requestPublicJSON("/h", { a: 1 }, "POST"),
      method: "POST",
      authorization: false,
      accept: true,
      contentType: /^application\/json$/,
      body: '{"a":1}',
    },
    {
      name: "deletion",
      call: () => api.requestJSON("/h", undefined, "DELETE"),
      method: "DELETE",
      authorization: true,
      accept: true,
      contentType: undefined,
      body: "",
    },
    {
      name: "raw download",
      call: () => api.requestRaw("/h"),
      method: "GET",
      authorization: true,
      accept: false,
      contentType: undefined,
      body: "",
    },
  ];

  it.each(headerCases)("$name sends the right method, headers and body", async (c) => {
    server.reply(`${c.method} /api/v1/h`, ok);
    await c.call();
    const [sent] = server.requests;
    expect(sent.method).toBe(c.method);
    expect(sent.headers.authorization).toBe(c.authorization ? "Bearer tok-1" : undefined);
    expect(sent.headers.accept === "application/json").toBe(c.accept);
    if (c.contentType) expect(sent.headers["content-type"]).toMatch(c.contentType);
    else expect(sent.headers["content-type"]).toBeUndefined();
    expect(sent.body).toBe(c.body);
  });

  it("a form upload lets the platform write the multipart boundary", async () => {
    server.reply("POST /api/v1/upload", { body: { code: 1, data: { id: "f1" } } });
    const form = new FormData();
    form.append("file", new Blob(["hello"]), "a.txt");
    expect(await api.requestForm("/upload", form)).toEqual({ id: "f1" });
    const [sent] = server.requests;
    expect(sent.headers["content-type"]).toMatch(/^multipart\/form-data; boundary=/);
    expect(sent.headers.authorization).toBe("Bearer tok-1");
    expect(sent.body).toContain("hello");
  });
});

describe("requestRaw", () => {
  it("returns a JSON attachment unread", async () => {
    server.reply("GET /api/v1/file", {
      body: '{"code":0}',
      headers: { "Content-Type": "application/json", "Content-Disposition": 'attachment; filename="a.json"' },
    });
    const response = await api.requestRaw("/file");
    expect(response.bodyUsed).toBe(false);
    expect(await response.text()).toBe('{"code":0}');
  });

  it.each([
    {
      name: "envelope failure in a JSON message",
      reply: { body: { code: 3, message: "gone" } },
      error: { kind: "business", message: "gone" },
    },
    {
      name: "server error without JSON",
      reply: { status: 500, body: "oops", headers: { "Content-Type": "text/plain" } },
      error: { kind: "business", status: 500 },
    },
    {
      name: "401 ends the sign-in",
      reply: { status: 401, body: { code: 401, message: "" } },
      error: { kind: "authentication" },
    },
  ])("raises for $name", async ({ reply, error }) => {
    server.reply("GET /api/v1/raw", reply);
    await expect(api.requestRaw("/raw")).rejects.toMatchObject(error);
    expect(auth.hasSession()).toBe(error.kind !== "authentication");
  });
});
