// Workspace files against the dev server: the browser with upload progress, a preview of every kind
// (files made here), the HTML sandbox against a hostile page, the download page after sign-in and the
// usage charts over a chosen period.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, DEMO_PASSWORD, DEMO_USER, presetSignIn, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openSignedInPage } from "../fixtures/console-navigation.ts";
import { SCREENS_DIR, shootSignedInVariants } from "../fixtures/screenshots.ts";
import { docx, pdf, png, xlsx } from "../fixtures/workspace-files.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

async function putFile(bench: Bench, path: string, content: Buffer | string) {
  await bench.control("workspace/file", { user: DEMO_USER, path, content_base64: Buffer.from(content).toString("base64") });
}

const openResources = (page: Page, consoleURL: string) =>
  openSignedInPage(page, consoleURL, "/app/resources", "[data-testid=workspace-tree] [role=treeitem]");

const treeItem = (page: Page, path: string) => page.locator(`[role=treeitem][data-path="${path}"]`);

async function openFile(page: Page, path: string) {
  const folders = path.split("/").slice(0, -1);
  for (let i = 1; i <= folders.length; i++) {
    const folder = treeItem(page, folders.slice(0, i).join("/"));
    if ((await folder.getAttribute("aria-expanded")) !== "true") await folder.click();
  }
  await treeItem(page, path).click();
  await page.waitForFunction((p) => document.querySelector("[data-testid=workspace-preview-pane]")?.textContent?.includes(p), path);
}

/**
 * Pictures of a file's preview in both languages and colour modes: each language change reloads the
 * signed-in console, which then opens the file again and waits for `ready`.
 */
/** The usage page after a reload, on this year's period (then `more`), for its pictures. */
const reopenUsage = (bench: Bench, more: () => Promise<void> = async () => {}) => async () => {
  const { page } = bench;
  await openResources(page, bench.consoleURL);
  await page.locator('a[href="/app"]').first().click();
  await page.locator("[data-testid=usage-totals]").waitFor();
  await page.getByRole("button", { name: /^(今年|This year)$/ }).click();
  await page.waitForFunction(() => document.querySelectorAll("[data-testid=token-curve] .recharts-line").length === 4);
  await more();
};

const shootFile = (bench: Bench, name: string, path: string, ready: () => Promise<unknown>) =>
  shootSignedInVariants(
    bench,
    async () => {
      await openResources(bench.page, bench.consoleURL);
      await openFile(bench.page, path);
      await ready();
    },
    name,
  );

const surface = (page: Page) => page.locator("[data-slot=file-preview-surface]");

benchTest("workspace browser: upload with progress, then a preview of every kind with both modes where offered", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await putFile(bench, "projects/kinds/notes.md", "# Notes\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nline one\nline two\n\n[download me](/download/workspace?path=projects%2Fkinds%2Fnotes.md)\n");
  await putFile(bench, "projects/kinds/page.html", '<!doctype html><meta charset="utf-8"><h1 id="h">static</h1><script>document.getElementById("h").textContent = "script ran"</script>');
  await putFile(bench, "projects/kinds/logo.png", png());
  await putFile(bench, "projects/kinds/paper.pdf", pdf("Hello PDF"));
  await putFile(bench, "projects/kinds/letter.DOCX", await docx("Quarterly letter", "Body paragraph of the letter."));
  await putFile(bench, "projects/kinds/ledger.xlsx", await xlsx("Ledger", 449));
  await putFile(bench, "projects/kinds/broken.docx", "PK this is not a zip");
  await putFile(bench, "projects/kinds/data.bin", Buffer.from([0, 1, 2, 3]));
  await openResources(page, bench.consoleURL);

  // System roots carry their translated names; the top's hidden files stay hidden.
  assert.equal(await treeItem(page, "uploads").innerText(), "上传");

  // Upload a 48 MiB file over a slowed link: the bar moves, then Uploads opens with the file selected.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.enable");
  mkdirSync(SCREENS_DIR, { recursive: true });
  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: 16 * 1024 * 1024 });
  // Handed over as a path: a 48 MiB buffer would travel through the driver's protocol, which takes
  // longer than an action's time on a loaded machine.
  const bigDir = mkdtempSync(join(tmpdir(), "orvane-upload-"));
  const bigPath = join(bigDir, "big upload.txt");
  writeFileSync(bigPath, Buffer.alloc(48 * 1024 * 1024, 0x61));
  await page.locator("[data-testid=workspace-upload-input]").setInputFiles(bigPath, { timeout: 120_000 });
  const bar = page.locator("[data-testid=workspace-upload-progress] [role=progressbar]");
  await bar.waitFor();
  await page.waitForFunction(() => {
    const value = Number(document.querySelector("[data-testid=workspace-upload-progress] [role=progressbar]")?.getAttribute("aria-valuenow"));
    return value > 0 && value < 100;
  });
  if (screens) await page.screenshot({ path: join(SCREENS_DIR, "workspace-upload-progress-zh-CN-light.png") });
  await bar.waitFor({ state: "detached", timeout: 60_000 });
  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await treeItem(page, "uploads/big upload.txt").waitFor();
  assert.equal(await treeItem(page, "uploads/big upload.txt").getAttribute("aria-selected"), "true");
  // the browser reads a picked file while it uploads, so the file goes only now
  rmSync(bigDir, { recursive: true, force: true });
  assert.equal(await treeItem(page, "uploads").getAttribute("aria-expanded"), "true");

  // A duplicate name is refused with the server's message under the header.
  await page.locator("[data-testid=workspace-upload-input]").setInputFiles({ name: "big upload.txt", mimeType: "text/plain", buffer: Buffer.from("again") });
  await page.locator("[data-testid=workspace-upload-error]").waitFor();
  assert.match(await page.locator("[data-testid=workspace-upload-error]").innerText(), /already exists/);

  // Markdown opens rendered; source shows the raw text.
  await openFile(page, "projects/kinds/notes.md");
  await page.locator("[data-testid=file-preview-markdown] table").waitFor();
  assert.equal(await surface(page).getAttribute("data-view-mode"), "preview");
  if (screens) await shootFile(bench, "workspace-preview-markdown", "projects/kinds/notes.md", () => page.locator("[data-testid=file-preview-markdown] table").waitFor());
  await page.getByRole("button", { name: "源码" }).click();
  assert.match(await page.locator("[data-testid=file-preview-text]").innerText(), /\| a \| b \|/);

  // HTML: published and shown from its own address in a frame that may run scripts.
  await openFile(page, "projects/kinds/page.html");
  const frame = page.locator("[data-testid=file-preview-html]");
  await frame.waitFor();
  assert.equal(await frame.getAttribute("sandbox"), "allow-scripts");
  assert.match((await frame.getAttribute("src")) ?? "", /^\/api\/v1\/workspace\/previews\/[0-9a-f]+\/page\.html$/);
  await page.frameLocator("[data-testid=file-preview-html]").locator("#h", { hasText: "script ran" }).waitFor();
  if (screens) await shootFile(bench, "workspace-preview-html", "projects/kinds/page.html", () => page.frameLocator("[data-testid=file-preview-html]").locator("#h", { hasText: "script ran" }).waitFor());

  await openFile(page, "projects/kinds/logo.png");
  await page.waitForFunction(() => (document.querySelector("[data-testid=file-preview-image]") as HTMLImageElement | null)?.naturalWidth === 24);
  if (screens) await shootFile(bench, "workspace-preview-image", "projects/kinds/logo.png", () => page.waitForFunction(() => (document.querySelector("[data-testid=file-preview-image]") as HTMLImageElement | null)?.naturalWidth === 24));

  await openFile(page, "projects/kinds/paper.pdf");
  const pdfFrame = page.locator("[data-testid=file-preview-pdf]");
  await pdfFrame.waitFor();
  assert.match((await pdfFrame.getAttribute("src")) ?? "", /^blob:/);
  if (screens) await shootFile(bench, "workspace-preview-pdf", "projects/kinds/paper.pdf", () => pdfFrame.waitFor());

  // A .DOCX in capitals renders as a Word document.
  await openFile(page, "projects/kinds/letter.DOCX");
  await page.locator("[data-testid=file-preview-docx] .orvane-docx", { hasText: "Quarterly letter" }).first().waitFor();
  assert.equal(await surface(page).getAttribute("data-display-kind"), "docx");
  if (screens) await shootFile(bench, "workspace-preview-docx", "projects/kinds/letter.DOCX", () => page.locator("[data-testid=file-preview-docx] .orvane-docx", { hasText: "Quarterly letter" }).first().waitFor());

  // A corrupt Word file fails into its own message; the page stays usable.
  await openFile(page, "projects/kinds/broken.docx");
  await page.getByText("无法加载文件").waitFor();

  // 450 rows: 200, then 400 after "Load more", then all with the all-loaded text.
  await openFile(page, "projects/kinds/ledger.xlsx");
  const size = page.locator("[data-testid=file-preview-grid-size]");
  await size.waitFor();
  assert.match(await size.innerText(), /^200 行 \/ 3 列$/);
  await page.locator("revo-grid").waitFor();
  if (screens) await shootFile(bench, "workspace-preview-spreadsheet", "projects/kinds/ledger.xlsx", () => page.locator("revo-grid").waitFor());
  await page.getByRole("button", { name: "加载更多" }).click();
  await page.waitForFunction(() => document.querySelector("[data-testid=file-preview-grid-size]")?.textContent?.startsWith("400 "));
  await page.getByRole("button", { name: "加载更多" }).click();
  await page.getByText("已加载全部可显示的行。").waitFor();
  assert.match(await size.innerText(), /^450 /);
  await page.getByRole("button", { name: "源码" }).click();
  await page.getByText("该文件为二进制文件").waitFor();

  await openFile(page, "projects/kinds/data.bin");
  await page.getByText("该文件类型不支持内嵌预览，请下载后查看。").waitFor();

  // Download from the pane saves the bytes under the answer's name.
  await openFile(page, "projects/kinds/logo.png");
  const [download] = await Promise.all([page.waitForEvent("download"), page.locator("[data-testid=file-preview-download]").click()]);
  assert.equal(download.suggestedFilename(), "logo.png");
  assert.deepEqual(readFileSync((await download.path())!), png());
  if (screens) await shootFile(bench, "workspace-browser", "projects/kinds/notes.md", () => page.locator("[data-testid=file-preview-markdown] table").waitFor());
  assert.deepEqual(bench.pageErrors, []);
}, { timeout: 420_000 });

benchTest("a hostile HTML file can neither read the console's storage nor call the host bridge", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await putFile(
    bench,
    "projects/evil/index.html",
    `<!doctype html><body><script>
const results = {};
const attempt = async (name, run) => { try { results[name] = "ok:" + String(await run()); } catch (e) { results[name] = "blocked:" + (e && e.name); } };
(async () => {
  await attempt("ownStorage", () => localStorage.getItem("orvane.web.auth"));
  await attempt("parentStorage", () => window.parent.localStorage.getItem("orvane.web.auth"));
  await attempt("topStorage", () => window.top.localStorage.getItem("orvane.web.auth"));
  await attempt("parentBridge", () => window.parent.orvaneHost.App.GetServerBaseURI());
  await attempt("ownBridge", () => window.orvaneHost.App.GetServerBaseURI());
  await attempt("bridgePost", async () => { const r = await fetch("/__orvane/bridge", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ method: "GetServerBaseURI", args: [] }) }); return r.status + " " + (await r.text()); });
  await attempt("cookie", () => document.cookie);
  await attempt("navigateTop", () => { window.top.location.href = "/download/workspace?path=x.txt"; return "navigated"; });
  document.body.dataset.results = JSON.stringify(results);
})();
</script></body>`,
  );
  await openResources(page, bench.consoleURL);
  const before = await page.evaluate(() => localStorage.getItem("orvane.web.auth"));
  await openFile(page, "projects/evil/index.html");
  const frame = page.frameLocator("[data-testid=file-preview-html]");
  await frame.locator("body[data-results]").waitFor({ state: "attached" });
  const results = JSON.parse((await frame.locator("body").getAttribute("data-results"))!);
  for (const name of ["ownStorage", "parentStorage", "topStorage", "parentBridge", "ownBridge", "cookie"]) {
    assert.match(results[name], /^blocked:/, `${name}: ${results[name]}`);
  }
  // The bridge answers only the console's own origin; the frame's origin is opaque.
  assert.doesNotMatch(results.bridgePost, /^ok:200/, results.bridgePost);
  assert.doesNotMatch(results.bridgePost, /127\.0\.0\.1/);
  await page.waitForTimeout(500);
  assert.equal(new URL(page.url()).pathname, "/app/resources", `the console stayed where it was (top navigation: ${results.navigateTop})`);
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), before);
});

benchTest("download page: a link opened signed out goes through sign-in and downloads; links clicked in the console open it", async (bench) => {
  const { page } = bench;
  await putFile(bench, "uploads/报告 final.txt", "quarterly numbers\n");
  await page.addInitScript((server) => localStorage.setItem("orvane.desktop.server_base_uri", server), bench.serverURL);
  const link = `/download/workspace?path=${encodeURIComponent("uploads/报告 final.txt")}`;
  // Opened as a document: the entry "/" is handed the address, which needs a sign-in first.
  await page.goto(`${bench.consoleURL}/?${new URLSearchParams({ download: link })}`);
  await page.waitForURL((url) => url.pathname === "/login");
  const destination = new URL(new URL(page.url()).searchParams.get("destination")!, bench.consoleURL);
  assert.equal(destination.pathname, "/download/workspace");
  assert.equal(destination.searchParams.get("path"), "uploads/报告 final.txt");
  await page.fill("#userName", DEMO_USER);
  await page.fill("#password", DEMO_PASSWORD);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("button[type=submit]")]);
  assert.equal(download.suggestedFilename(), "报告 final.txt");
  assert.equal(readFileSync((await download.path())!, "utf8"), "quarterly numbers\n");
  await page.getByText("下载已开始").waitFor();
  if (screens) await page.screenshot({ path: join(SCREENS_DIR, "workspace-download-started-zh-CN-light.png") });

  // "Download again" runs it once more.
  const [again] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "重新下载" }).click()]);
  assert.equal(again.suggestedFilename(), "报告 final.txt");

  // A missing file shows the server's message with Retry.
  await navigateInPage(page, "/download/workspace?path=uploads%2Fmissing.txt");
  await page.getByText("无法下载文件").waitFor();
  await page.getByText(/no such file/).waitFor();

  // An address with another parameter is not a download link.
  await navigateInPage(page, `${link}&extra=1`);
  await page.getByText("无效的下载地址").waitFor();

  // A plain link inside the console (a markdown file's) opens the page in the console, not the host.
  await putFile(bench, "projects/links/readme.md", `[get the report](${link})\n`);
  await openResources(page, bench.consoleURL);
  await openFile(page, "projects/links/readme.md");
  const [viaLink] = await Promise.all([page.waitForEvent("download"), page.locator("[data-testid=file-preview-markdown] a").click()]);
  assert.equal(viaLink.suggestedFilename(), "报告 final.txt");
  assert.equal(new URL(page.url()).pathname, "/download/workspace");
});

benchTest("usage statistics: totals, curves and the model table over a preset and a calendar period", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  const requests: string[] = [];
  page.on("request", (request) => {
    if (request.url().includes("/api/v1/me/token-usage")) requests.push(new URL(request.url()).search);
  });
  await openResources(page, bench.consoleURL);
  await page.locator('a[href="/app"]').first().click();
  await page.locator("[data-testid=token-usage-page]").waitFor();
  await page.locator("[data-testid=usage-totals]").waitFor();
  assert.equal(requests[0], "?range=today");

  // The earlier period stays drawn while the year loads: wait for the year's request and its month axis.
  const yearRequest = page.waitForRequest((request) => request.url().includes("/api/v1/me/token-usage?range=year"));
  await page.getByRole("button", { name: "今年" }).click();
  await yearRequest;
  await page.waitForFunction(() => document.querySelectorAll("[data-testid=token-curve] .recharts-line").length === 4);
  // Recharts draws the tick labels in its label layer (".recharts-xAxis-tick-labels"), not inside
  // the axis group's ".recharts-cartesian-axis-tick" groups, which hold only the tick lines.
  const monthTicks = "[data-testid=token-curve] .recharts-xAxis-tick-labels text";
  await page.waitForFunction((selector) => {
    const ticks = Array.from(document.querySelectorAll(selector), (node) => node.textContent ?? "");
    return ticks.length >= 6 && ticks.every((tick) => tick.endsWith("月"));
  }, monthTicks);
  // SVG text has no innerText: read the text content.
  const months = await page.locator(monthTicks).evaluateAll((nodes) => nodes.map((node) => node.textContent ?? ""));
  assert.ok(months.length >= 6 && months.every((m) => /月$/.test(m)), months.join(","));
  assert.ok((await page.locator("[data-testid=usage-models] tbody tr").count()) >= 1);
  if (screens) await shootSignedInVariants(bench, reopenUsage(bench), "usage-year");

  // A span picked backwards goes out with the earlier day first; no preset stays highlighted.
  await page.locator("[data-testid=usage-custom-range]").click();
  const days = page.locator(".rdp-day_button:not([disabled])");
  await days.nth(20).click();
  await days.nth(3).click();
  const custom = await (async () => {
    for (let i = 0; i < 50 && !requests.some((q) => q.startsWith("?range=custom")); i++) await page.waitForTimeout(100);
    return new URLSearchParams(requests.find((q) => q.startsWith("?range=custom")));
  })();
  assert.ok(custom.get("start_date")! < custom.get("end_date")!, custom.toString());
  assert.equal(await page.locator("[aria-pressed=true]", { hasText: "今年" }).count(), 0);
  assert.match(await page.locator("[data-testid=usage-custom-range]").innerText(), / - /);
  if (screens) {
    await shootSignedInVariants(
      bench,
      reopenUsage(bench, async () => {
        await page.locator("[data-testid=usage-custom-range]").click();
        await days.nth(20).click();
        await days.nth(3).click();
        await page.locator("[data-testid=usage-custom-range]", { hasText: / - / }).waitFor();
      }),
      "usage-custom",
    );
  }

  // Back to a preset: no dates are sent.
  await page.getByRole("button", { name: "本周" }).click();
  for (let i = 0; i < 50 && !requests.includes("?range=week"); i++) await page.waitForTimeout(100);
  assert.ok(requests.includes("?range=week"));
  assert.deepEqual(bench.pageErrors, []);
}, { timeout: 240_000 });
