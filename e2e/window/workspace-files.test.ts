// Workspace files in the real window: a PDF preview in its frame (WebKit's own PDF viewer), a
// download from the preview pane into the download folder, and an upload from the file picker.
// Run by scripts/test-window.sh (DISPLAY and ORVANE_CLIENT are set there).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "@orvane/console-devserver";
import { executable, REPO_ROOT } from "../fixtures/processes.ts";
import { pdf } from "../fixtures/workspace-files.ts";
import { Driver, type Session, removeHome } from "./webdriver.ts";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const artifacts = join(REPO_ROOT, "test-results", "window");

async function typeInto(session: Session, selector: string, text: string): Promise<void> {
  const ok = await session.execute<boolean>(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [selector, text],
  );
  if (!ok) throw new Error(`no element ${selector}`);
}

async function clickTreeItem(session: Session, path: string): Promise<void> {
  await session.waitFor(`return !!document.querySelector('[role=treeitem][data-path="${path}"]')`, 15_000);
  await session.execute(`document.querySelector('[role=treeitem][data-path="${path}"]').click()`);
}

describe("workspace files in the desktop window", { timeout: 240_000 }, () => {
  let server: DevServer;
  let home: string;
  let downloads: string;
  let driver: Driver;
  let session: Session;

  before(async () => {
    assert.ok(process.env.DISPLAY, "DISPLAY must be set (scripts/test-window.sh starts Xvfb)");
    server = await startDevServer({ listen: "127.0.0.1:0", log: () => {}, control: true });
    const put = async (path: string, content: Buffer | string) => {
      const res = await fetch(`${server.url}/__control/workspace/file`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ user: "demo", path, content_base64: Buffer.from(content).toString("base64") }),
      });
      assert.equal(res.status, 200);
    };
    await put("projects/window/paper.pdf", pdf("Hello from the window"));
    await put("projects/window/notes.txt", "window notes\n");
    home = mkdtempSync(join(tmpdir(), "orvane-window-workspace-"));
    downloads = join(home, "Saved files");
    mkdirSync(join(home, "config"), { recursive: true });
    writeFileSync(join(home, "config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Saved files"\n');
    driver = await Driver.start({
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: join(home, "data"),
        XDG_CACHE_HOME: join(home, "cache"),
        XDG_CONFIG_HOME: join(home, "config"),
        ORVANE_AUTOMATION: "1",
      },
    });
    session = await driver.newSession(process.env.ORVANE_CLIENT || executable("orvane-client"));
    await session.setTimeouts({ script: 60_000 });
    await session.waitFor(
      "return location.pathname === '/login' && !!document.getElementById('loginServerBaseURI')",
      30_000,
    );
    await typeInto(session, "#loginServerBaseURI", server.url);
    await typeInto(session, "#userName", "demo");
    await typeInto(session, "#password", "orvane-demo");
    await session.execute("document.querySelector('form button[type=submit]').click()");
    await session.waitFor("return location.pathname.startsWith('/app')", 30_000);
    await session.execute(`window.history.pushState({ usr: null, key: "ws", idx: (history.state?.idx ?? 0) + 1 }, "", "/app/resources");
      window.dispatchEvent(new PopStateEvent("popstate", { state: history.state }));`);
    await clickTreeItem(session, "projects");
    await clickTreeItem(session, "projects/window");
  });

  after(async () => {
    if (session) {
      mkdirSync(artifacts, { recursive: true });
      const shot = await session.screenshot().catch(() => null);
      if (shot) writeFileSync(join(artifacts, "workspace-files-last.png"), shot);
      await session.close().catch(() => {});
    }
    await driver?.stop();
    await server?.close();
    if (home) {
      await sleep(1000);
      await removeHome(home);
    }
  });

  // WebKitGTK 2.50 opens its PDF.js viewer in the frame, but the viewer does not load the document
  // from the blob: address (page 0, empty canvas); the download button is the way to read it.
  it(
    "shows a PDF in its frame through the view's own PDF viewer",
    { todo: "the view's PDF viewer does not load blob: documents" },
    async () => {
      await clickTreeItem(session, "projects/window/paper.pdf");
      await session.waitFor(
        "return document.querySelector('[data-testid=file-preview-pdf]')?.src.startsWith('blob:')",
        20_000,
      );
      const index = await session.execute<number>(
        "return Array.from(window.frames).indexOf(document.querySelector('[data-testid=file-preview-pdf]').contentWindow)",
      );
      assert.ok(index >= 0);
      await sleep(2000);
      mkdirSync(artifacts, { recursive: true });
      writeFileSync(join(artifacts, "workspace-pdf.png"), await session.screenshot());
      await session.switchToFrame(index);
      try {
        const text = await session.waitFor<string>(
          "const layer = document.querySelector('.textLayer'); return layer && layer.textContent.includes('Hello') ? location.protocol + ' ' + layer.textContent : ''",
          30_000,
        );
        assert.match(text, /Hello from the window/);
      } finally {
        await session.switchToParentFrame();
      }
    },
  );

  it("downloads a file from the preview pane into the download folder", async () => {
    await clickTreeItem(session, "projects/window/notes.txt");
    await session.waitFor(
      "return document.querySelector('[data-testid=file-preview-text]')?.textContent.includes('window notes')",
      15_000,
    );
    await session.execute("document.querySelector('[data-testid=file-preview-download]').click()");
    const deadline = Date.now() + 20_000;
    while (!(
      existsSync(join(downloads, "notes.txt")) &&
      readFileSync(join(downloads, "notes.txt"), "utf8") === "window notes\n"
    )) {
      if (Date.now() > deadline)
        throw new Error(`no download: ${existsSync(downloads) ? readdirSync(downloads) : "no folder"}`);
      await sleep(200);
    }
  });

  it("uploads a file chosen in the picker", async () => {
    const file = join(home, "from the picker.txt");
    writeFileSync(file, "picked in the window\n".repeat(1000));
    await session.sendKeys(await session.findElement("[data-testid=workspace-upload-input]"), file);
    await session.waitFor(
      `return !!document.querySelector('[role=treeitem][data-path="uploads/from the picker.txt"]')`,
      30_000,
    );
    const res = await fetch(`${server.url}/api/v1/auth/token`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ grant_type: "password", username: "demo", password: "orvane-demo" }),
    });
    const token = (await res.json()).payload.access_token;
    const back = await fetch(
      `${server.url}/api/v1/workspace/files/download?path=${encodeURIComponent("uploads/from the picker.txt")}`,
      { headers: { Authorization: `Bearer ${token}` } },
    );
    assert.equal(await back.text(), "picked in the window\n".repeat(1000));
  });
});
