// Who may send requests through the window's forwarding, and bodies the
// window cannot read itself: File, Blob and FormData uploads from the console,
// requests from other frames and sites, and server documents opened under
// /api/. Run by scripts/test-window.sh (DISPLAY and ORVANE_CLIENT are set there).
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server } from "node:http";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { type ClientWindow, openClientWindow } from "./client-window.ts";
import { listenOnLoopback, type Session } from "./webdriver.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const MB5 = 5 * 1024 * 1024;

/** The bytes the page makes for an upload of `size`: (i * 7 + size) % 251. */
function pattern(size: number): Buffer {
  const out = Buffer.alloc(size);
  for (let i = 0; i < size; i++) out[i] = (i * 7 + size) % 251;
  return out;
}
const sha256 = (data: Buffer) => createHash("sha256").update(data).digest("hex");
const PAGE_PATTERN = "const bytes = (n) => { const b = new Uint8Array(n); for (let i = 0; i < n; i++) b[i] = (i * 7 + n) % 251; return b; };";

interface Received {
  method: string;
  url: string;
  bytes: number;
  sha256: string;
  contentType: string;
  contentLength: string | null;
  key: boolean;
  host: string;
}

/** A console server stand-in: counts what reaches it and serves a few documents. */
interface Upstream {
  url: string;
  server: Server;
  hits: Map<string, number>;
  uploads: Received[];
  bodies: Buffer[];
}

async function startUpstream(): Promise<Upstream> {
  const up: Upstream = { url: "", server: createServer(), hits: new Map(), uploads: [], bodies: [] };
  const readBody = (req: IncomingMessage) =>
    new Promise<Buffer>((resolve) => {
      const chunks: Buffer[] = [];
      req.on("data", (c: Buffer) => chunks.push(c));
      req.on("end", () => resolve(Buffer.concat(chunks)));
    });
  const html = (res: import("node:http").ServerResponse, body: string) => {
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    res.end(`<!doctype html><html><head><meta charset="utf-8"><title>server document</title></head><body>${body}</body></html>`);
  };
  up.server.on("request", async (req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    up.hits.set(url.pathname, (up.hits.get(url.pathname) ?? 0) + 1);
    if (url.pathname === "/base/api/v1/upload") {
      const body = await readBody(req);
      const got: Received = {
        method: req.method ?? "",
        url: req.url ?? "",
        bytes: body.length,
        sha256: sha256(body),
        contentType: req.headers["content-type"] ?? "",
        contentLength: req.headers["content-length"] ?? null,
        key: Object.keys(req.headers).some((h) => h.toLowerCase() === "x-orvane-request-key"),
        host: req.headers.host ?? "",
      };
      up.uploads.push(got);
      up.bodies.push(body);
      res.writeHead(201, { "Content-Type": "application/json", "X-Upstream": "yes" });
      res.end(JSON.stringify(got));
    } else if (url.pathname === "/base/api/v1/echo") {
      const body = await readBody(req);
      res.writeHead(200, { "Content-Type": "text/plain" });
      res.end(`${req.method} ${body.toString()}`);
    } else if (url.pathname === "/base/api/v1/page") {
      html(res, `<h1 id="doc">a server document</h1>`);
    } else if (url.pathname === "/base/api/v1/form") {
      html(
        res,
        `<form id="text" method="post" action="form-result"><input name="user" value="ada lovelace"><button>go</button></form>
         <form id="files" method="post" action="form-result" enctype="multipart/form-data"><input id="file" type="file" name="f"><button>go</button></form>`,
      );
    } else if (url.pathname === "/base/api/v1/form-result") {
      const body = await readBody(req);
      html(res, `<pre id="result">${req.method} ${body.toString().replace(/[<&]/g, "")}</pre>`);
    } else if (url.pathname === "/page") {
      html(res, `<p>another site</p>`);
    } else {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not here\n");
    }
  });
  up.url = await listenOnLoopback(up.server);
  return up;
}

describe("the window's forwarding", { timeout: 600_000 }, () => {
  let window: ClientWindow | undefined;
  let session: Session;
  let upstream: Upstream;
  let pickedFile: string;
  const hits = (path: string) => upstream.hits.get(path) ?? 0;

  const backToConsole = async () => {
    await session.navigate("orvane://console/");
    await session.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 30_000);
  };
  // The client still answers (a crash ends the session).
  const alive = async () =>
    assert.equal(await session.evaluate("return await window.orvaneHost.App.GetServerBaseURI()"), `${upstream.url}/base`);

  before(async () => {
    assert.ok(client && existsSync(client), `ORVANE_CLIENT must name the built client (got "${client}")`);
    assert.ok(process.env.DISPLAY, "DISPLAY must be set (scripts/test-window.sh starts Xvfb)");
    upstream = await startUpstream();
    window = await openClientWindow({ name: "fwd", scriptTimeoutMs: 120_000 });
    session = window.session;
    pickedFile = join(window.home, "picked.bin");
    writeFileSync(pickedFile, pattern(MB5));
    await session.evaluate(`await window.orvaneHost.App.SetServerBaseURI(${JSON.stringify(upstream.url + "/base")})`);
  });

  after(async () => {
    if (window) {
      await window.screenshot("forwarding-last.png");
      await window.close(2000);
    }
    upstream?.server.closeAllConnections();
    upstream?.server.close();
  });

  it("uploads Blob, File and FormData bodies of 1 byte and 5 MB with fetch and XMLHttpRequest", async () => {
    const windowHost = (
      await session.evaluate<Received>(`return (await fetch("/api/v1/upload", { method: "POST", body: "x" })).json()`)
    ).host;
    for (const size of [1, MB5]) {
      upstream.uploads = [];
      upstream.bodies = [];
      const replies = await session.evaluate<{ how: string; status: number; upstream: string | null; got: Received }[]>(
        `${PAGE_PATTERN}
        const size = ${size};
        const data = bytes(size);
        const blob = new Blob([data], { type: "application/octet-stream" });
        const file = new File([data], "upload.bin", { type: "application/x-upload" });
        const form = new FormData();
        form.append("note", "hello");
        form.append("file", file);
        const out = [];
        const record = async (how, response) =>
          out.push({ how, status: response.status, upstream: response.headers.get("x-upstream"), got: await response.json() });
        await record("fetch Blob", await fetch("/api/v1/upload?kind=blob", { method: "POST", body: blob }));
        await record("fetch File", await fetch("/api/v1/upload?kind=file", { method: "PUT", body: file }));
        await record("fetch FormData", await fetch("/api/v1/upload?kind=form", { method: "POST", body: form }));
        await record("fetch Request", await fetch(new Request("/api/v1/upload?kind=request", { method: "POST", body: blob })));
        await record("fetch sliced Blob", await fetch("/api/v1/upload?kind=slice", { method: "POST", body: blob.slice(0, size) }));
        const xhr = await new Promise((resolve, reject) => {
          const x = new XMLHttpRequest();
          x.open("POST", "/api/v1/upload?kind=xhr");
          x.setRequestHeader("X-Probe", "1");
          x.onload = () => resolve({ status: x.status, upstream: x.getResponseHeader("x-upstream"), got: JSON.parse(x.responseText) });
          x.onerror = () => reject(new Error("xhr failed"));
          x.send(blob);
        });
        out.push({ how: "xhr Blob", ...xhr });
        return out;`,
      );
      const expected = sha256(pattern(size));
      for (const r of replies) {
        assert.equal(r.status, 201, `${r.how} (${size} bytes)`);
        assert.equal(r.upstream, "yes", `${r.how}: the server's headers reach the page`);
        assert.equal(r.got.key, false, `${r.how}: the request key left the window`);
        assert.equal(r.got.host, windowHost, `${r.how}: Host as through the window itself`);
        if (r.how === "fetch FormData") {
          assert.match(r.got.contentType, /^multipart\/form-data; boundary=/);
          const body = upstream.bodies[replies.indexOf(r)];
          assert.ok(body.includes(pattern(size)), "the file's bytes are in the multipart body");
          assert.ok(body.includes(Buffer.from('filename="upload.bin"')));
        } else {
          assert.deepEqual([r.got.bytes, r.got.sha256], [size, expected], `${r.how} (${size} bytes)`);
          assert.equal(r.got.contentLength, String(size), `${r.how}: the known length is passed on`);
        }
      }
      assert.equal(replies.find((r) => r.how === "fetch File")?.got.method, "PUT");
      assert.equal(replies.find((r) => r.how === "fetch File")?.got.contentType, "application/x-upload");
    }
    await alive();
  });

  it("uploads a file picked from the disk", async () => {
    await session.execute(`const input = document.createElement("input");
      input.type = "file"; input.id = "pick"; document.body.prepend(input);`);
    await session.sendKeys(await session.findElement("#pick"), pickedFile);
    const got = await session.evaluate<Received>(`
      const file = document.getElementById("pick").files[0];
      const response = await fetch("/api/v1/upload?kind=picked", { method: "POST", body: file });
      document.getElementById("pick").remove();
      return await response.json();`);
    assert.deepEqual([got.bytes, got.sha256], [MB5, sha256(pattern(MB5))]);
  });

  it("still sends text and byte bodies through the window itself", async () => {
    const got = await session.evaluate<{ text: Received; bytes: Received; empty: Received; request: Received }>(`
      const send = async (body) => (await fetch("/api/v1/upload", { method: "POST", body })).json();
      return { text: await send("hello body"), bytes: await send(new Uint8Array([1, 2, 3]).buffer), empty: await send(undefined),
        request: await (await fetch(new Request("/api/v1/upload?get=1"))).json() };`);
    assert.deepEqual([got.text.bytes, got.text.sha256], [10, sha256(Buffer.from("hello body"))]);
    assert.equal(got.bytes.bytes, 3);
    assert.equal(got.empty.bytes, 0);
    assert.deepEqual([got.request.method, got.request.bytes], ["GET", 0]);
    for (const r of [got.text, got.bytes, got.empty, got.request]) assert.equal(r.key, false);
  });

  it("refuses requests the console's own script did not make, without reading their bodies", async () => {
    const before = hits("/base/api/v1/upload");
    // A frame of the console's own origin has a fetch and XMLHttpRequest of
    // its own, without the console's request key.
    const got = await session.evaluate<unknown[]>(`
      const frame = document.createElement("iframe");
      document.body.appendChild(frame);
      const w = frame.contentWindow;
      const blob = new w.Blob([new Uint8Array(5)]);
      const out = [];
      const status = (p) => p.then(async (r) => [r.status, (await r.text()).trim()], (e) => "failed: " + e.message);
      out.push(await status(w.fetch("orvane://console/api/v1/upload", { method: "POST", body: blob })));
      const form = new w.FormData();
      form.append("f", new w.File([new Uint8Array(5)], "x.bin"));
      out.push(await status(w.fetch("orvane://console/api/v1/upload", { method: "POST", body: form })));
      out.push(await status(w.fetch("orvane://console/api/v1/upload", { method: "POST", body: blob,
        headers: { "Content-Type": "application/x-www-form-urlencoded" } })));
      out.push(await status(w.fetch("orvane://console/api/v1/upload", { method: "POST", body: "text" })));
      out.push(await status(w.fetch("orvane://console/api/v1/upload")));
      out.push(await status(w.fetch("orvane://console/index.html", { method: "POST", body: blob })));
      out.push(await new Promise((resolve) => {
        const x = new w.XMLHttpRequest();
        x.open("POST", "orvane://console/api/v1/upload");
        x.onloadend = () => resolve(x.status);
        x.send(blob);
      }));
      frame.remove();
      return out;`);
    const refused = [403, "request refused: it was not made by the console"];
    assert.deepEqual(got.slice(0, 5), [refused, refused, refused, refused, refused]);
    assert.equal((got[5] as unknown[])[0], 404, "a console file path is answered without its body");
    assert.equal(got[6], 403);
    assert.equal(hits("/base/api/v1/upload"), before, "a request without the console's key reached the server");
    await alive();
  });

  it("does not let a frame of another site use the forwarding", async () => {
    const before = hits("/base/api/v1/echo") + hits("/base/api/v1/upload");
    await session.evaluate(`
      const frame = document.createElement("iframe");
      frame.src = ${JSON.stringify(upstream.url + "/page")};
      await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });`);
    await session.switchToFrame(0);
    const inFrame = await session.evaluate<string[]>(`
      const tries = [
        () => fetch("orvane://console/api/v1/echo", { method: "POST", body: "from the frame" }),
        () => fetch("orvane://console/api/v1/echo"),
        () => fetch("orvane://console/api/v1/upload", { method: "POST", body: new Blob([new Uint8Array(5)]) }),
        () => fetch("orvane://console/api/v1/echo", { method: "POST", body: "x", headers: { "X-Orvane-Request-Key": "guess" } }),
      ];
      const out = [];
      for (const t of tries) out.push(await t().then((r) => "status " + r.status, () => "failed"));
      return out;`);
    await session.switchToParentFrame();
    await session.execute(`document.querySelector("iframe").remove()`);
    for (const r of inFrame) assert.ok(r === "failed" || r === "status 403", `a foreign frame got: ${inFrame}`);
    await sleep(500);
    assert.equal(hits("/base/api/v1/echo") + hits("/base/api/v1/upload"), before, "a foreign frame reached the server");
    await alive();
  });

  it("does not let another site shown in the view use the forwarding", async () => {
    const before = hits("/base/api/v1/echo") + hits("/base/api/v1/upload");
    await session.navigate(`${upstream.url}/page`);
    const got = await session.evaluate<string[]>(`
      const out = [];
      for (const init of [{ method: "POST", body: "x" }, undefined, { method: "POST", body: new Blob([new Uint8Array(5)]) }])
        out.push(await fetch("orvane://console/api/v1/echo", init).then((r) => "status " + r.status, () => "failed"));
      return out;`);
    for (const r of got) assert.ok(r === "failed" || r === "status 403", `another site got: ${got}`);
    // A navigation of the view from that site into the forwarding.
    await session.execute(`location.href = "orvane://console/api/v1/echo?from=site"`);
    await sleep(2000);
    assert.equal(hits("/base/api/v1/echo") + hits("/base/api/v1/upload"), before, "another site reached the server");
    await backToConsole();
    await alive();
  });

  it("opens a server document under /api/ without the bridge, in a sandbox", async () => {
    await session.execute(`localStorage.setItem("orvane.test.secret", "console only")`);
    await session.execute(`location.href = "/api/v1/page"`);
    await session.waitFor("return location.pathname === '/api/v1/page' && !!document.getElementById('doc')", 20_000);
    const inside = await session.evaluate<Record<string, unknown>>(`
      const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvaneHost;
      let storage;
      try { storage = localStorage.getItem("orvane.test.secret"); } catch (e) { storage = "blocked"; }
      return {
        bridge: typeof window.orvaneHost,
        call: h ? await h.postMessage(JSON.stringify({ method: "GetServerBaseURI", args: [] })).then(() => "answered", () => "refused") : "no handler",
        origin: self.origin,
        storage,
        forward: await fetch("orvane://console/api/v1/echo", { method: "POST", body: "x" }).then((r) => "status " + r.status, () => "failed"),
      };`);
    assert.equal(inside.bridge, "undefined");
    assert.notEqual(inside.call, "answered");
    assert.equal(inside.origin, "null", "the server document runs in the console's origin");
    assert.equal(inside.storage, "blocked");
    assert.ok(inside.forward === "failed" || inside.forward === "status 403", `forwarding from the document: ${inside.forward}`);
    await backToConsole();

    // The same document in a frame of the console cannot reach into it.
    const framed = await session.evaluate<string>(`
      const frame = document.createElement("iframe");
      frame.src = "/api/v1/page";
      await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });
      let reach;
      try { reach = typeof frame.contentWindow.document.getElementById("doc"); } catch (e) { reach = "blocked"; }
      frame.remove();
      return reach;`);
    assert.equal(framed, "blocked");
    await alive();
  });

  it("lets a server document's text form post through the forwarding, and refuses forms with files", async () => {
    await session.execute(`location.href = "/api/v1/form"`);
    await session.waitFor("return !!document.getElementById('text')", 20_000);
    await session.execute(`document.querySelector("#text button").click()`);
    const result = await session.waitFor<string>(
      `const r = document.getElementById('result');
       if (r) return r.textContent;
       return document.readyState === "complete" && !document.getElementById("text") && "other page: " + location.href + " " + document.body?.textContent`,
      20_000,
    );
    assert.equal(result, "POST user=ada+lovelace", `hits: ${JSON.stringify([...upstream.hits])}`);

    // Not history.back(): under load WebKit's automation can wait for ever for a page it restored
    // from the back-forward cache, though the page shows.
    await backToConsole();
    await session.execute(`location.href = "/api/v1/form"`);
    await session.waitFor("return !!document.getElementById('files')", 20_000);
    const before = hits("/base/api/v1/form-result");
    await session.sendKeys(await session.findElement("#file"), pickedFile);
    await session.execute(`document.querySelector("#files button").click()`);
    const refused = await session.waitFor<string>(
      "return document.body && document.body.textContent.includes('request refused') && document.body.textContent.trim()", 20_000);
    assert.match(refused, /a form with files cannot be sent/);
    assert.equal(hits("/base/api/v1/form-result"), before);
    await backToConsole();
    await alive();
  });
});
