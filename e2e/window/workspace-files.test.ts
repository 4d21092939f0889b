// Workspace files in the real window: a PDF previewed as a file to download (the window's web view
// cannot show it in a frame), a download from the preview pane into the download folder, and an
// upload from the file picker.
// Run by scripts/test-window.sh (DISPLAY and ORVANE_CLIENT are set there).
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "@orvane/console-devserver";
import { pdf } from "../fixtures/workspace-files.ts";
import { type ClientWindow, openClientWindow, signInOnLoginPage } from "./client-window.ts";
import type { Session } from "./webdriver.ts";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function clickTreeItem(session: Session, path: string): Promise<void> {
  await session.waitFor(`return !!document.querySelector('[role=treeitem][data-path="${path}"]')`, 15_000);
  await session.execute(`document.querySelector('[role=treeitem][data-path="${path}"]').click()`);
}

/** Waits until `file` exists and its bytes pass `complete` (a download is written in steps). */
async function waitForDownload(file: string, complete: (bytes: Buffer) => boolean): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (!(existsSync(file) && complete(readFileSync(file)))) {
    if (Date.now() > deadline) {
      const folder = dirname(file);
      throw new Error(`no download of ${basename(file)}: ${existsSync(folder) ? readdirSync(folder) : "no folder"}`);
    }
    await sleep(200);
  }
}

describe("workspace files in the desktop window", { timeout: 240_000 }, () => {
  let server: DevServer;
  let window: ClientWindow | undefined;
  let downloads: string;
  let session: Session;

  before(async () => {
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
    window = await openClientWindow({ name: "workspace", downloadFolder: true, scriptTimeoutMs: 60_000 });
    session = window.session;
    downloads = window.downloads;
    await signInOnLoginPage(session, server.url);
    await session.waitFor("return location.pathname.startsWith('/app')", 30_000);
    await session.execute(`window.history.pushState({ usr: null, key: "ws", idx: (history.state?.idx ?? 0) + 1 }, "", "/app/resources");
      window.dispatchEvent(new PopStateEvent("popstate", { state: history.state }));`);
    await clickTreeItem(session, "projects");
    await clickTreeItem(session, "projects/window");
  });

  after(async () => {
    if (window) {
      await window.screenshot("workspace-files-last.png");
      await window.close(1000);
    }
    await server?.close();
  });

  // The window's web view opens its PDF viewer in a frame but never loads a document from a blob:
  // address, so the window shows a PDF as a file without inline preview, with its download.
  it("shows a PDF as a file to download, and downloads it", async () => {
    await clickTreeItem(session, "projects/window/paper.pdf");
    const shown = await session.waitFor<string>(
      `const surface = document.querySelector('[data-slot=file-preview-surface]');
       return surface && surface.textContent.includes('paper.pdf') &&
         surface.dataset.displayKind + ' ' + surface.textContent`,
      30_000,
    );
    assert.match(shown, /^binary /);
    assert.match(shown, /该文件类型不支持内嵌预览，请下载后查看。/);
    assert.equal(await session.execute<boolean>("return !!document.querySelector('[data-testid=file-preview-pdf]')"), false);
    await window!.screenshot("workspace-pdf.png");
    await session.execute("document.querySelector('[data-testid=file-preview-download]').click()");
    const expected = pdf("Hello from the window");
    await waitForDownload(join(downloads, "paper.pdf"), (bytes) => bytes.equals(expected));
  });

  it("downloads a file from the preview pane into the download folder", async () => {
    await clickTreeItem(session, "projects/window/notes.txt");
    await session.waitFor(
      "return document.querySelector('[data-testid=file-preview-text]')?.textContent.includes('window notes')",
      15_000,
    );
    await session.execute("document.querySelector('[data-testid=file-preview-download]').click()");
    await waitForDownload(join(downloads, "notes.txt"), (bytes) => bytes.toString("utf8") === "window notes\n");
  });

  it("uploads a file chosen in the picker", async () => {
    const file = join(window!.home, "from the picker.txt");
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
