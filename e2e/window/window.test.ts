// The real desktop window under Xvfb, driven through WebKitWebDriver. Run by
// scripts/test-window.sh, which provides DISPLAY and ORVANE_CLIENT.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { ARTIFACTS, type ClientWindow, openClientWindow } from "./client-window.ts";
import { listenOnLoopback, removeHome, type Session } from "./webdriver.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const title = process.env.ORVANE_WINDOW_TITLE ?? "Orvane Client";
const results = ARTIFACTS;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Top-level X windows named `name`, with their geometry. */
function xWindows(name: string): { id: string; width: number; height: number }[] {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const out = [];
  for (const line of tree.split("\n")) {
    const m = line.match(/^\s*(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)[+-]/);
    if (m && m[2] === name) out.push({ id: m[1], width: Number(m[3]), height: Number(m[4]) });
  }
  return out;
}

/** A console server stand-in on loopback: echoes calls and streams bodies. */
interface Upstream {
  url: string;
  server: Server;
  last?: {
    method: string;
    url: string;
    host: string;
    body: string;
    bodyLength: number;
    contentLength?: string;
    transferEncoding?: string;
  };
  stream: { written: number; closed: boolean; finished: boolean };
}

async function startUpstream(): Promise<Upstream> {
  const up: Upstream = { url: "", server: createServer(), stream: { written: 0, closed: false, finished: false } };
  const readBody = (req: IncomingMessage) =>
    new Promise<string>((resolve) => {
      const chunks: Buffer[] = [];
      req.on("data", (c: Buffer) => chunks.push(c));
      req.on("end", () => resolve(Buffer.concat(chunks).toString()));
    });
  up.server.on("request", async (req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    if (url.pathname === "/base/api/v1/echo") {
      const body = await readBody(req);
      up.last = {
        method: req.method ?? "",
        url: req.url ?? "",
        host: req.headers.host ?? "",
        body: body.slice(0, 1000),
        bodyLength: Buffer.byteLength(body),
        contentLength: req.headers["content-length"],
        transferEncoding: req.headers["transfer-encoding"],
      };
      res.writeHead(201, { "Content-Type": "application/json", "X-Upstream": "yes" });
      res.end(JSON.stringify(up.last));
    } else if (url.pathname === "/base/api/v1/stream") {
      // `size` bytes of a repeating pattern: the first `head` bytes (all by
      // default) as fast as the other side takes them, the rest in 64 KiB
      // steps at `rate` bytes per second, or (rate 0) nothing more until the
      // other side closes, as a quiet event stream would.
      const size = Number(url.searchParams.get("size"));
      const head = Number(url.searchParams.get("head") ?? size);
      const rate = Number(url.searchParams.get("rate") ?? 0);
      up.stream = { written: 0, closed: false, finished: false };
      const state = up.stream;
      res.writeHead(200, { "Content-Type": "application/octet-stream" });
      let wake = () => {};
      res.on("drain", () => wake());
      res.on("close", () => {
        state.closed = true;
        wake();
      });
      const chunk = Buffer.alloc(64 * 1024);
      for (let i = 0; i < chunk.length; i++) chunk[i] = i % 251;
      while (state.written < size && !state.closed) {
        if (state.written >= head) {
          if (rate === 0) {
            await new Promise<void>((r) => (wake = r));
            continue;
          }
          await sleep((chunk.length / rate) * 1000);
          if (state.closed) break;
        }
        const n = Math.min(chunk.length, size - state.written);
        const more = res.write(n === chunk.length ? chunk : chunk.subarray(0, n));
        state.written += n;
        if (!more && !state.closed) await new Promise<void>((r) => (wake = r));
      }
      state.finished = !state.closed;
      res.end();
    } else if (url.pathname === "/page") {
      res.writeHead(200, { "Content-Type": "text/html" });
      res.end("<!doctype html><title>elsewhere</title><p>another site</p>");
    } else {
      res.writeHead(401, { "Content-Type": "text/plain" });
      res.end("who are you\n");
    }
  });
  up.url = await listenOnLoopback(up.server);
  return up;
}

describe("desktop window", { timeout: 600_000 }, () => {
  let window: ClientWindow | undefined;
  let session: Session;
  let upstream: Upstream;

  before(async () => {
    assert.ok(client && existsSync(client), `ORVANE_CLIENT must name the built client (got "${client}")`);
    mkdirSync(results, { recursive: true });
    upstream = await startUpstream();
    window = await openClientWindow({ name: "desktop", scriptTimeoutMs: 60_000 });
    session = window.session;
  });

  after(async () => {
    if (window) {
      await window.screenshot("last.png");
      await window.close(2000);
    }
    upstream?.server.close();
  });

  it("opens one window with the product title and size, showing the console origin", async () => {
    const windows = xWindows(title);
    assert.equal(windows.length, 1, `windows named "${title}": ${JSON.stringify(windows)}`);
    assert.deepEqual([windows[0].width, windows[0].height], [1180, 820]);
    // The console may already have routed itself (to /login) inside the page.
    assert.match(await session.currentUrl(), /^orvane:\/\/console\//);
    const png = await session.screenshot();
    writeFileSync(join(results, "console.png"), png);
    assert.equal(png.subarray(1, 4).toString(), "PNG");
  });

  it("cannot be made smaller than 760 x 600", async () => {
    const [win] = xWindows(title);
    execFileSync("xdotool", ["windowsize", "--sync", win.id, "300", "200"], { timeout: 10_000 }).toString();
    await sleep(500);
    const [small] = xWindows(title);
    assert.ok(small.width >= 760 && small.height >= 600, `shrunk to ${small.width}x${small.height}`);
    assert.ok(small.width < 1180 || small.height < 820, "the resize request had no effect at all");
    execFileSync("xdotool", ["windowsize", "--sync", win.id, "1180", "820"], { timeout: 10_000 });
  });

  it("reaches the host through the bridge", async () => {
    const results = await session.evaluate<unknown[]>(`
      const app = window.orvaneHost.App;
      const out = [];
      out.push(await app.GetServerBaseURI());
      out.push(await app.SetServerBaseURI(" ${upstream.url}/base// "));
      out.push(await app.GetServerBaseURI());
      out.push(await app.SetServerBaseURI("ftp://example.com").then(() => "accepted", (e) => e.message));
      out.push(await app.GetServerBaseURI());
      out.push(await app.SetWorkspace("  /tmp/ws  "));
      out.push(await window.orvaneHost.runtime.WindowIsFullscreen());
      out.push(await app.NoSuchMethod?.() ?? "absent");
      return out;`);
    assert.deepEqual(results.slice(0, 5), [
      "",
      null, // resolved with no value
      `${upstream.url}/base`,
      "server base URI must be an http or https URL",
      `${upstream.url}/base`,
    ]);
    const state = results[5] as { connected: boolean; workspace: string; codex_available: boolean };
    assert.equal(state.connected, false);
    assert.equal(state.workspace, "/tmp/ws");
    assert.equal(typeof state.codex_available, "boolean");
    assert.equal(results[6], false);
    assert.equal(results[7], "absent");
  });

  it("serves the console tree and forwards /api/ calls with method, body and headers", async () => {
    const r = await session.evaluate<Record<string, unknown>>(`
      const post = await fetch("/api/v1/echo?y=1", { method: "POST", body: "hello body", headers: { "X-Probe": "1" } });
      const notFile = await fetch("/app/skills");
      const index = await fetch("/");
      const denied = await fetch("/api/v1/other");
      return {
        postStatus: post.status, postType: post.headers.get("content-type"), upstream: post.headers.get("x-upstream"),
        echo: await post.json(),
        notFile: [notFile.status, await notFile.text(), notFile.headers.get("content-type")],
        index: [index.status, index.headers.get("content-type")],
        denied: [denied.status, await denied.text()],
      };`);
    assert.equal(r.postStatus, 201);
    assert.equal(r.postType, "application/json");
    assert.equal(r.upstream, "yes");
    const echo = r.echo as { method: string; url: string; body: string };
    assert.deepEqual([echo.method, echo.url, echo.body], ["POST", "/base/api/v1/echo?y=1", "hello body"]);
    assert.deepEqual(r.notFile, [404, "404 page not found\n", "text/plain; charset=utf-8"]);
    assert.equal((r.index as unknown[])[0], 200);
    assert.match(String((r.index as unknown[])[1]), /^text\/html/);
    assert.deepEqual(r.denied, [401, "who are you\n"]);
  });

  it("sends the window's request bodies with their length", async () => {
    // Bodies up to the window's read-ahead limit (4 MiB) go out with
    // Content-Length; page bytes that may be longer go by the upload route,
    // and so with their length too, from fetch and XMLHttpRequest alike.
    const cases = await session.evaluate<unknown[]>(`
      const send = async (method, body) => {
        const res = await fetch("/api/v1/echo", body === undefined ? { method } : { method, body });
        const echo = await res.json();
        return [method, echo.method, echo.bodyLength, echo.contentLength ?? null, echo.transferEncoding ?? null];
      };
      const sendXhr = (method, body) => new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open(method, "/api/v1/echo");
        xhr.onload = () => {
          const echo = JSON.parse(xhr.responseText);
          resolve(["XHR " + method, echo.method, echo.bodyLength, echo.contentLength ?? null, echo.transferEncoding ?? null]);
        };
        xhr.onerror = () => reject(new Error("XMLHttpRequest failed"));
        xhr.send(body);
      });
      return [
        await send("POST", "hello body"),
        await send("POST", "ü"),
        await send("POST", ""),
        await send("POST"),
        await send("PUT", new Uint8Array(3 * 1024 * 1024).fill(7)),
        await send("PATCH", new Uint8Array(4 * 1024 * 1024).buffer),
        await send("POST", new Uint8Array(5 * 1024 * 1024)),
        await send("POST", "x".repeat(2 * 1024 * 1024)),
        await send("PUT", "é".repeat(3 * 1024 * 1024)),
        await sendXhr("POST", new Uint8Array(6 * 1024 * 1024).buffer),
      ];`);
    const MiB = 1024 * 1024;
    assert.deepEqual(cases, [
      ["POST", "POST", 10, "10", null],
      ["POST", "POST", 2, "2", null],
      ["POST", "POST", 0, "0", null],
      ["POST", "POST", 0, "0", null],
      ["PUT", "PUT", 3 * MiB, String(3 * MiB), null],
      ["PATCH", "PATCH", 4 * MiB, String(4 * MiB), null],
      ["POST", "POST", 5 * MiB, String(5 * MiB), null],
      ["POST", "POST", 2 * MiB, String(2 * MiB), null],
      ["PUT", "PUT", 6 * MiB, String(6 * MiB), null],
      ["XHR POST", "POST", 6 * MiB, String(6 * MiB), null],
    ]);
  });

  it("streams a large answer to the page intact", async () => {
    const size = 48 * 1024 * 1024;
    const got = await session.evaluate<{ bytes: number; bad: number }>(`
      const res = await fetch("/api/v1/stream?size=${size}");
      const reader = res.body.getReader();
      let bytes = 0, bad = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        for (let i = 0; i < value.length; i += 4093) if (value[i] !== ((bytes + i) % (64 * 1024)) % 251) bad++;
        bytes += value.length;
      }
      return { bytes, bad };`);
    assert.deepEqual(got, { bytes: size, bad: 0 });
    assert.equal(upstream.stream.finished, true);
  });

  // The page reads the first 4 MiB, then aborts. The server then either
  // still sends (slowly: WebKit reads this scheme's answers without
  // back-pressure, so a fast server could push the whole body into the page
  // before a loaded machine runs the page's script) or sends nothing more, as
  // a quiet event stream does, so only the host's own watch can notice.
  for (const { name, rate } of [
    { name: "while the server still sends", rate: 4 * 1024 * 1024 },
    { name: "while the server is quiet", rate: 0 },
  ]) {
    // On a busy machine the web view may keep the aborted request and go on
    // reading its answer, so its end of the answer's socket stays open; the
    // console's request script tells the window of the abort itself.
    it(`stops the server's stream when the page aborts the request ${name}`, async () => {
      const size = 1024 * 1024 * 1024;
      const head = 4 * 1024 * 1024;
      const read = await session.evaluate<number>(`
        const controller = new AbortController();
        const res = await fetch("/api/v1/stream?size=${size}&head=${head}&rate=${rate}", { signal: controller.signal });
        const reader = res.body.getReader();
        let bytes = 0;
        while (bytes < ${head}) bytes += (await reader.read()).value.length;
        controller.abort();
        return bytes;`);
      assert.ok(read >= head, `the page read ${read} bytes`);
      const deadline = Date.now() + 60_000;
      while (!upstream.stream.closed && Date.now() < deadline) await sleep(100);
      assert.equal(upstream.stream.closed, true, "the upstream connection stayed open after the abort");
      assert.equal(upstream.stream.finished, false, "the whole body was sent although the page aborted");
      assert.ok(upstream.stream.written < size / 4, `${upstream.stream.written} bytes were sent after the abort`);
    });
  }

  it("ends the server's request when the page aborts it before the answer begins", async () => {
    const before = upstream.stream;
    await session.evaluate(`
      window.pendingAbort = new AbortController();
      window.pendingAnswer = fetch("/api/v1/stream?size=1024&head=0&rate=0", { signal: window.pendingAbort.signal })
        .then(() => "answered", (e) => e.name);
      return true;`);
    const arrived = Date.now() + 60_000;
    while (upstream.stream === before && Date.now() < arrived) await sleep(50);
    assert.notEqual(upstream.stream, before, "the request never reached the server");
    const outcome = await session.evaluate<string>(`
      window.pendingAbort.abort();
      return await window.pendingAnswer;`);
    assert.equal(outcome, "AbortError");
    const deadline = Date.now() + 60_000;
    while (!upstream.stream.closed && Date.now() < deadline) await sleep(100);
    assert.equal(upstream.stream.closed, true, "the server's request stayed open after the page's abort");
    assert.equal(upstream.stream.written, 0);
  });

  it("refuses bridge calls from callers that are not the console", async () => {
    const post = `
      const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvaneHost;
      if (!h) return [typeof window.orvaneHost, "no handler"];
      return [typeof window.orvaneHost,
        await h.postMessage(JSON.stringify({ method: "GetServerBaseURI", args: [] })).then(() => "answered", () => "refused")];`;
    // A console document posting without the per-run token.
    assert.deepEqual(await session.evaluate(post), ["object", "refused"]);

    // A frame of another origin inside the console.
    await session.evaluate(`
      const frame = document.createElement("iframe");
      frame.src = ${JSON.stringify(upstream.url + "/page")};
      await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });`);
    await session.switchToFrame(0);
    const inFrame = await session.evaluate<string[]>(post);
    await session.switchToParentFrame();
    await session.execute(`document.querySelector("iframe").remove()`);
    assert.equal(inFrame[0], "undefined");
    assert.notEqual(inFrame[1], "answered");

    // The view itself showing another site (as during a single sign-on).
    await session.navigate(`${upstream.url}/page`);
    const elsewhere = await session.evaluate<string[]>(post);
    assert.equal(elsewhere[0], "undefined");
    assert.notEqual(elsewhere[1], "answered");
    await session.navigate("orvane://console/");
    await session.waitFor("return !!window.orvaneHost", 20_000);
  });

  it("never navigates to a local file", async () => {
    await session.execute(`window.__marker = "kept"; location.href = "file:///etc/hostname";`);
    await sleep(1500);
    assert.match(await session.currentUrl(), /^orvane:\/\/console\//);
    assert.equal(await session.execute("return window.__marker"), "kept");
  });

  it("lets the page write to the clipboard without a gesture", async () => {
    assert.equal(await session.evaluate(`await navigator.clipboard.writeText("copied"); return "ok";`), "ok");
  });

  it("shows no browser context menu; the page still gets the event", async () => {
    await session.execute(`window.__menus = 0; addEventListener("contextmenu", () => window.__menus++);`);
    const [win] = xWindows(title);
    const count = () =>
      (execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" }).match(/^\s+0x/gm) ?? []).length;
    const before = count();
    execFileSync("xdotool", ["mousemove", "--window", win.id, "400", "300"]);
    await sleep(300);
    execFileSync("xdotool", ["click", "3"]);
    await sleep(1500);
    assert.equal(await session.execute("return window.__menus"), 1);
    assert.equal(count(), before, "a menu window appeared");
    execFileSync("xdotool", ["key", "--window", win.id, "Escape"]);
  });

  it("has no browser reload shortcut; keys reach the page", async () => {
    await session.execute(`window.__marker = "before"; window.__keys = [];
      addEventListener("keydown", (e) => window.__keys.push((e.ctrlKey ? "Ctrl+" : "") + e.key));`);
    const [win] = xWindows(title);
    execFileSync("xdotool", ["windowfocus", "--sync", win.id], { timeout: 10_000 });
    for (const key of ["F5", "ctrl+r", "ctrl+shift+i"]) execFileSync("xdotool", ["key", "--window", win.id, key]);
    await sleep(1500);
    assert.equal(await session.execute("return window.__marker"), "before");
    const keys = await session.execute<string[]>("return window.__keys");
    assert.ok(keys.includes("F5") && keys.includes("Ctrl+r"), `keys seen by the page: ${keys}`);
  });
});

// WebKit gives automated views storage of their own, so persistence is checked
// with normal runs: the console writes its theme choice at start-up.
describe("local storage across runs", { timeout: 180_000 }, () => {
  it("keeps what the page stored when the client is started again", async () => {
    const home = mkdtempSync(join(tmpdir(), "orvane-window-"));
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
    };
    delete env.ORVANE_AUTOMATION;
    const storage = join(home, "data", "orvane-client", "webview");
    // The database and its write-ahead log are read one by one: WebKit's storage
    // process may fold the log into the database and delete it between the two.
    const readOrEmpty = (file: string) => {
      try {
        return readFileSync(file).toString("latin1");
      } catch {
        return "";
      }
    };
    const storedKeys = () => {
      if (!existsSync(storage)) return "";
      const files = execFileSync("find", [storage, "-path", "*LocalStorage/localstorage.sqlite3*", "-type", "f"], {
        encoding: "utf8",
      })
        .split("\n")
        .filter(Boolean);
      return files.map(readOrEmpty).join("");
    };
    // The storage process can outlive the window by a moment while it writes the
    // log back, so what is on disk after a run is read once it has settled.
    const storedAfterRun = async () => {
      const deadline = Date.now() + 15_000;
      let keys = storedKeys();
      while (!keys.includes("theme") && Date.now() < deadline) {
        await sleep(250);
        keys = storedKeys();
      }
      return keys;
    };
    const run = async (untilStored: boolean) => {
      const child = spawn(client, [], { env, stdio: ["ignore", "ignore", "ignore"] });
      const exited = new Promise<number | null>((r) => child.once("exit", (code) => r(code)));
      const deadline = Date.now() + 60_000;
      while (
        Date.now() < deadline &&
        !(untilStored
          ? storedKeys().includes("ItemTable") && storedKeys().includes("theme")
          : xWindows(title).length > 0)
      )
        await sleep(300);
      await sleep(2000);
      child.kill("SIGTERM");
      return Promise.race([exited, sleep(20_000).then(() => "still running")]);
    };
    try {
      assert.equal(await run(true), 0, "first run did not end cleanly on SIGTERM");
      assert.ok((await storedAfterRun()).includes("theme"), "the page's item was not written to the data folder");
      assert.equal(await run(false), 0, "second run did not end cleanly on SIGTERM");
      assert.ok((await storedAfterRun()).includes("theme"), "the stored item was lost by the second run");
    } finally {
      // WebKit's helper processes may still be writing caches for a moment.
      await sleep(2000);
      await removeHome(home);
    }
  });
});
