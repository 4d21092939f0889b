// Files in and out of the real desktop window: downloads into the user's
// download folder, the file picker, and files dropped on the window by another
// program. Run by scripts/test-window.sh (DISPLAY, ORVANE_CLIENT and
// ORVANE_DRAG_SOURCE are set there).
import assert from "node:assert/strict";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { type ClientWindow, openClientWindow } from "./client-window.ts";
import { listenOnLoopback, type Session } from "./webdriver.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const dragSource = process.env.ORVANE_DRAG_SOURCE ?? "";
const title = process.env.ORVANE_WINDOW_TITLE ?? "Orvane Client";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8", timeout: 10_000 }).trim();

/** Waits until `check` returns a value other than undefined. */
async function until<T>(what: string | (() => string), check: () => T | undefined, timeoutMs = 15_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${typeof what === "string" ? what : what()}`);
    await sleep(100);
  }
}

/** Answers /base/api/v1/export with an attachment named by `?cd=` (the whole Content-Disposition). */
async function startUpstream(): Promise<{ server: Server; url: string; exports: number }> {
  const state = { server: createServer(), url: "", exports: 0 };
  state.server.on("request", (req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    if (url.pathname === "/base/api/v1/export") {
      state.exports++;
      res.writeHead(200, { "Content-Type": "text/csv", "Content-Disposition": url.searchParams.get("cd") ?? "attachment" });
      res.end(`body of ${url.searchParams.get("cd")}`);
    } else {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not here\n");
    }
  });
  state.url = await listenOnLoopback(state.server);
  return state;
}

describe("files in the desktop window", { timeout: 300_000 }, () => {
  let window: ClientWindow | undefined;
  let home: string;
  let downloads: string;
  let session: Session;
  let upstream: Awaited<ReturnType<typeof startUpstream>>;

  const listDownloads = () => (existsSync(downloads) ? readdirSync(downloads).sort() : []);

  before(async () => {
    assert.ok(client && existsSync(client), `ORVANE_CLIENT must name the built client (got "${client}")`);
    assert.ok(process.env.DISPLAY, "DISPLAY must be set (scripts/test-window.sh starts Xvfb)");
    upstream = await startUpstream();
    window = await openClientWindow({ name: "files", downloadFolder: true, scriptTimeoutMs: 60_000 });
    ({ session, home, downloads } = window);
    await session.evaluate(`await window.orvaneHost.App.SetServerBaseURI(${JSON.stringify(upstream.url + "/base")});`);
  });

  after(async () => {
    await window?.close(1500);
    upstream?.server.closeAllConnections();
    upstream?.server.close();
  });

  it("saves blob downloads in the download folder under the page's name, never outside it, never overwriting", async () => {
    const cases = [
      { download: "notes.txt", body: "first notes", saved: "notes.txt" },
      { download: "notes.txt", body: "second notes", saved: "notes (1).txt" },
      { download: "../../escape.txt", body: "stays inside", saved: "escape.txt" },
      { download: "", body: "no name", saved: "" }, // WebKit names it; it must still land in the folder
    ];
    for (const c of cases) {
      const before = listDownloads();
      await session.execute(
        `const a = document.createElement("a");
         a.href = URL.createObjectURL(new Blob([arguments[1]], { type: "text/plain" }));
         a.setAttribute("download", arguments[0]);
         document.body.appendChild(a); a.click(); a.remove();`,
        [c.download, c.body],
      );
      const added = await until(`the download of "${c.download}"`, () => {
        const now = listDownloads().filter((f) => !before.includes(f) && !f.endsWith(".wkdownload"));
        return now.length > 0 && readFileSync(join(downloads, now[0]), "utf8") === c.body ? now : undefined;
      });
      assert.equal(added.length, 1, `one new file for "${c.download}": ${added}`);
      if (c.saved) assert.equal(added[0], c.saved);
    }
    assert.equal(readFileSync(join(downloads, "notes.txt"), "utf8"), "first notes");
    assert.equal(existsSync(join(home, "escape.txt")), false);
    assert.equal(existsSync(join(home, "Downloads")), false, "fell back to ~/Downloads instead of the XDG folder");
  });

  it("saves /api/ attachments followed as links, named by Content-Disposition, and keeps the console", async () => {
    const cases = [
      { cd: 'attachment; filename="report.csv"', saved: "report.csv" },
      { cd: 'attachment; filename="report.csv"', saved: "report (1).csv" },
      { cd: "attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.csv; filename=\"fallback.csv\"", saved: "报告.csv" },
      { cd: 'attachment; filename="../../../outside.csv"', saved: "outside.csv" },
      // A same-origin link with the download attribute: WebKit starts the download itself.
      { cd: 'attachment; filename="by attribute.csv"', saved: "by attribute.csv", attribute: true },
    ];
    await session.execute(`window.__marker = "kept";`);
    const url = await session.currentUrl();
    for (const c of cases) {
      const before = listDownloads();
      await session.execute(
        `const a = document.createElement("a");
         a.href = "/api/v1/export?cd=" + encodeURIComponent(arguments[0]);
         if (arguments[1]) a.setAttribute("download", "");
         document.body.appendChild(a); a.click(); a.remove();`,
        [c.cd, c.attribute ?? false],
      );
      const added = await until(() => `the attachment ${c.cd} (${upstream.exports} answered; saved: ${listDownloads()})`, () => {
        const now = listDownloads().filter((f) => !before.includes(f));
        return now.length > 0 && readFileSync(join(downloads, now[0]), "utf8") === `body of ${c.cd}` ? now : undefined;
      });
      assert.deepEqual(added, [c.saved]);
    }
    assert.equal(existsSync(join(home, "outside.csv")), false);
    assert.equal(await session.currentUrl(), url);
    assert.equal(await session.execute("return window.__marker"), "kept");
  });

  it("sets the files chosen for a file input, readable by the page", async () => {
    const picked = join(home, "picked one.txt");
    const second = join(home, "second.bin");
    writeFileSync(picked, "chosen content");
    writeFileSync(second, Buffer.from([0, 1, 2, 250, 251, 252]));
    await session.execute(`
      for (const id of ["one", "many"]) {
        const input = document.createElement("input");
        input.type = "file"; input.id = id; input.multiple = id === "many";
        input.addEventListener("change", () => (window.__changed = [...(window.__changed || []), id]));
        document.body.prepend(input);
      }`);
    await session.sendKeys(await session.findElement("#one"), picked);
    await session.sendKeys(await session.findElement("#many"), `${picked}\n${second}`);
    const got = await session.evaluate<{ changed: string[]; files: Record<string, [string, number, number[]][]> }>(`
      const read = async (id) => Promise.all([...document.getElementById(id).files].map(async (f) =>
        [f.name, f.size, [...new Uint8Array(await f.arrayBuffer())]]));
      return { changed: window.__changed, files: { one: await read("one"), many: await read("many") } };`);
    const bytes = (text: string) => [...Buffer.from(text)];
    assert.deepEqual(got.changed, ["one", "many"]);
    assert.deepEqual(got.files.one, [["picked one.txt", 14, bytes("chosen content")]]);
    assert.deepEqual(got.files.many, [
      ["picked one.txt", 14, bytes("chosen content")],
      ["second.bin", 6, [0, 1, 2, 250, 251, 252]],
    ]);
  });

  describe("files dropped from another program", () => {
    let source: ChildProcess | undefined;
    let dropped: string[];

    before(async () => {
      assert.ok(dragSource && existsSync(dragSource), `ORVANE_DRAG_SOURCE must name the drag source program (got "${dragSource}")`);
      const folder = join(home, "to drop");
      mkdirSync(folder);
      dropped = [join(folder, "first note.txt"), join(folder, "data.bin")];
      writeFileSync(dropped[0], "dropped text");
      writeFileSync(dropped[1], Buffer.from([255, 0, 128, 7]));
      source = spawn(dragSource, ["drag-source", ...dropped], { stdio: ["ignore", "pipe", "ignore"] });
      let output = "";
      source.stdout?.on("data", (d: Buffer) => (output += d.toString()));
      await until("the drag source window", () => (output.includes("ready") ? true : undefined));
      // No window manager: windows sit where they are put. The client is at the top left.
      const id = xdotool("search", "--name", "^drag-source$").split("\n")[0];
      xdotool("windowmove", "--sync", id, "1300", "100");
    });

    after(async () => {
      if (!source || source.exitCode !== null || source.signalCode !== null) return;
      const exited = new Promise((r) => source?.once("exit", r));
      source.kill("SIGKILL");
      await Promise.race([exited, sleep(5000)]);
      source.stdout?.destroy();
    });

    /** Presses on the drag source, moves onto the client window at (600, 400) and releases. */
    async function dragOntoClient() {
      xdotool("mousemove", "1400", "200");
      await sleep(200);
      xdotool("mousedown", "1");
      await sleep(200);
      for (let i = 1; i <= 20; i++) {
        xdotool("mousemove", String(1400 - i * 40), String(200 + i * 10));
        await sleep(60);
      }
      for (let i = 1; i <= 4; i++) {
        xdotool("mousemove", String(600 + i), "400");
        await sleep(120);
      }
      xdotool("mouseup", "1");
    }

    it("reaches a drop handler as files with names, sizes and content", async () => {
      const [win] = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" })
        .split("\n")
        .filter((l) => l.includes(`"${title}"`));
      assert.ok(win, "the client window is not on the display");
      await session.execute(`
        window.__dropUrls = [];
        const fetchBefore = window.fetch;
        window.fetch = (url, ...rest) => {
          if (String(url).startsWith("orvane-drop:")) window.__dropUrls.push(String(url));
          return fetchBefore(url, ...rest);
        };
        window.__drops = [];
        window.__zone = document.createElement("div");
        Object.assign(window.__zone.style, { position: "fixed", inset: "0", zIndex: 99999 });
        window.__zone.addEventListener("dragover", (e) => e.preventDefault());
        window.__zone.addEventListener("drop", (e) => {
          e.preventDefault();
          const files = [...e.dataTransfer.files];
          window.__drops.push(Promise.all(files.map(async (f) => [f.name, f.size, [...new Uint8Array(await f.arrayBuffer())]]))
            .then((files) => ({ files, types: [...e.dataTransfer.types], x: e.clientX, y: e.clientY })));
        });
        document.body.appendChild(window.__zone);`);
      await dragOntoClient();
      await session.waitFor("return window.__drops.length > 0", 15_000);
      const drops = await session.evaluate<{ files: [string, number, number[]][]; types: string[]; x: number; y: number }[]>(
        "return Promise.all(window.__drops);",
      );
      await session.execute("window.__zone.remove();");
      assert.equal(drops.length, 1);
      assert.deepEqual(drops[0].files, [
        ["first note.txt", 12, [...Buffer.from("dropped text")]],
        ["data.bin", 4, [255, 0, 128, 7]],
      ]);
      assert.ok(drops[0].types.includes("Files"), `types: ${drops[0].types}`);
      // Each dropped file is handed over once: its address cannot be read again.
      const again = await session.evaluate<string[]>(`
        return Promise.all(window.__dropUrls.map((u) => fetch(u).then((r) => "read " + r.status, () => "refused")));`);
      assert.deepEqual(again, ["refused", "refused"]);
      // The client window sits at the top left, so window and screen coordinates agree.
      assert.ok(Math.abs(drops[0].x - 604) <= 2 && Math.abs(drops[0].y - 400) <= 2, `at ${drops[0].x},${drops[0].y}`);
    });

    it("does nothing where no handler accepts the drop: the console stays", async () => {
      await session.execute(`window.__marker = "kept"; window.__seen = [];
        for (const t of ["dragenter", "dragover", "drop", "dragleave"]) addEventListener(t, () => window.__seen.push(t));`);
      const url = await session.currentUrl();
      await dragOntoClient();
      await session.waitFor("return window.__seen.includes('dragleave') || window.__seen.includes('drop')", 15_000);
      await sleep(1000);
      assert.equal(await session.currentUrl(), url);
      assert.equal(await session.execute("return window.__marker"), "kept");
      assert.equal((await session.execute<string[]>("return window.__seen")).includes("drop"), false);
    });
  });
});
