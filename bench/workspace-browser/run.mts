// Workspace browser: a folder of 5,000 files in the console (orvane-host-http, dev server, Chromium).
//
//   node --import tsx bench/workspace-browser/run.mts
//
// Lists the folder, then scrolls it from top to bottom in steps. Figures: time from opening the folder
// to its first rows, the most tree rows in the document at any step (goal: at most 60), and the
// main-thread time per scroll step (scroll, React render, layout, one frame). Baseline, measured in the
// same run: the same steps on a 50-file folder. Goal: the 5,000-file figures within 2x of the baseline.
import { chromium } from "playwright-core";
import { startDevServer } from "@orvane/console-devserver";
import { executable, startListening, stopChild } from "../../e2e/fixtures/processes.ts";

const server = await startDevServer({ listen: "127.0.0.1:0", log: () => {}, control: true });
const host = await startListening(executable("orvane-host-http"), ["--listen", "127.0.0.1:0"]);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});

async function put(path: string) {
  const res = await fetch(`${server.url}/__control/workspace/file`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ user: "demo", path, content_base64: Buffer.from(path).toString("base64") }),
  });
  if (!res.ok) throw new Error(`control: ${res.status}`);
}

async function measure(folder: string, count: number) {
  for (let i = 0; i < count; i += 50) await Promise.all(Array.from({ length: Math.min(50, count - i) }, (_, j) => put(`projects/${folder}/file-${String(i + j).padStart(5, "0")}.txt`)));
  const token = await fetch(`${server.url}/api/v1/auth/token`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ grant_type: "password", username: "demo", password: "orvane-demo" }),
  }).then(async (r) => (await r.json()).payload);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(
    ([serverURL, auth]) => {
      localStorage.setItem("orvane.desktop.server_base_uri", serverURL);
      localStorage.setItem("orvane.web.auth", auth);
    },
    [server.url, JSON.stringify({ accessToken: token.access_token, expiresAt: token.expires_at, refreshToken: token.refresh_token, tokenType: token.token_type })],
  );
  const page = await context.newPage();
  await page.goto(`${host.url}/`);
  await page.waitForURL((url) => url.pathname === "/app");
  await page.evaluate(() => {
    window.history.pushState({ usr: null, key: "bench", idx: 1 }, "", "/app/resources");
    window.dispatchEvent(new PopStateEvent("popstate", { state: window.history.state }));
  });
  const item = (path: string) => page.locator(`[role=treeitem][data-path="${path}"]`);
  await item("projects").click();
  const started = Date.now();
  await item(`projects/${folder}`).click();
  await item(`projects/${folder}/file-00000.txt`).waitFor();
  const firstRowsMs = Date.now() - started;
  const steps = await page.evaluate(async () => {
    const tree = document.querySelector("[data-testid=workspace-tree]") as HTMLElement;
    const times: number[] = [];
    let maxRows = document.querySelectorAll("[data-testid=workspace-tree] [role=treeitem]").length;
    for (let top = 0; top <= tree.scrollHeight; top += tree.clientHeight / 2) {
      const t0 = performance.now();
      tree.scrollTop = top;
      tree.dispatchEvent(new Event("scroll"));
      // Inline, not a named helper: the script runner would wrap a named function in a helper the page lacks.
      await new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
      times.push(performance.now() - t0);
      maxRows = Math.max(maxRows, document.querySelectorAll("[data-testid=workspace-tree] [role=treeitem]").length);
    }
    times.sort((a, b) => a - b);
    return { maxRows, median: times[Math.floor(times.length / 2)], p95: times[Math.min(times.length - 1, Math.floor(times.length * 0.95))], count: times.length };
  });
  const lastRow = await item(`projects/${folder}/file-${String(count - 1).padStart(5, "0")}.txt`).count();
  await context.close();
  return { firstRowsMs, ...steps, lastRow };
}

try {
  const baseline = await measure("small", 50);
  const large = await measure("large", 5000);
  const ratio = (a: number, b: number) => (b > 0 ? (a / b).toFixed(2) : "n/a");
  console.log("workspace browser: 50 files (baseline) vs 5,000 files");
  console.log(`  first rows after opening: ${baseline.firstRowsMs} ms vs ${large.firstRowsMs} ms (x${ratio(large.firstRowsMs, baseline.firstRowsMs)})`);
  console.log(`  most tree rows in the document: ${baseline.maxRows} vs ${large.maxRows} (goal <= 60: ${large.maxRows <= 60 ? "met" : "MISSED"})`);
  console.log(`  scroll step median: ${baseline.median.toFixed(1)} ms vs ${large.median.toFixed(1)} ms (x${ratio(large.median, baseline.median)}); p95 ${baseline.p95.toFixed(1)} vs ${large.p95.toFixed(1)} ms over ${large.count} steps`);
  console.log(`  last file reached by scrolling: ${large.lastRow === 1 ? "yes" : "NO"}`);
} finally {
  await browser.close();
  await stopChild(host.child);
  await server.close();
}
