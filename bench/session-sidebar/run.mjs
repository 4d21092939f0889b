#!/usr/bin/env node
// The session sidebar with 2,000 sessions in Chromium, on a production build of its benchmark page.
// Figures: session rows in the document, time to first draw (median of several runs), and the
// session rows rendered when a list answer renames one session in view. Baseline, measured in the
// same run: a plain list drawing a row per session. Goals: rows in the document no more than the
// visible rows plus the overscan (6 each side) and the pinned main session; a rename renders one row.
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serveBenchPage } from "../page-build/bench-page.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const SESSIONS = Number(process.env.SIDEBAR_BENCH_SESSIONS ?? 2000);
const RUNS = Number(process.env.SIDEBAR_BENCH_RUNS ?? 5);
const ROW_HEIGHT = 32;
const OVERSCAN = 6;

const { chromium } = await import(join(repo, "node_modules/playwright-core/index.mjs"));

const served = await serveBenchPage(here, "session sidebar");

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(served.url);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  const results = {};
  for (const kind of ["sidebar", "plain"]) {
    await page.evaluate(([k, n]) => window.sidebarBench.draw(k, n), [kind, 100]); // warm-up
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await page.evaluate(([k, n]) => window.sidebarBench.draw(k, n), [kind, SESSIONS]));
    results[kind] = { rows: runs[0].rows, listed: runs[0].listed, ms: median(runs.map((r) => r.ms)) };
  }
  // A rename of a session in view, on a freshly drawn sidebar.
  await page.evaluate((n) => window.sidebarBench.draw("sidebar", n), SESSIONS);
  const rename = await page.evaluate(() => window.sidebarBench.rename(5));
  const scroller = await page.evaluate(() => document.querySelector("[data-slot=session-sidebar-scroller]")?.clientHeight ?? 0);
  const visible = Math.ceil(scroller / ROW_HEIGHT) + 1;
  const bound = visible + 2 * OVERSCAN + 1; // + the pinned main session
  const sidebar = results.sidebar;
  const plain = results.plain;
  console.log(`session sidebar, ${SESSIONS} sessions (${sidebar.listed} list rows with group headers): ${sidebar.rows} session rows in the document (view holds ${visible}), first draw ${sidebar.ms.toFixed(1)} ms (median of ${RUNS})`);
  console.log(`baseline, plain list drawing every session: ${plain.rows} rows in the document, first draw ${plain.ms.toFixed(1)} ms`);
  console.log(`ratio sidebar / baseline: rows ${(sidebar.rows / plain.rows).toFixed(4)}, first draw ${(sidebar.ms / plain.ms).toFixed(3)}`);
  console.log(`live rename of one session in view: ${rename.renders} session row render(s) (baseline: ${sidebar.rows} rows drawn), new name shown: ${rename.shown}`);
  const ok = sidebar.rows <= bound && rename.renders === 1 && rename.shown;
  console.log(`goal (rows <= view ${visible} + overscan ${2 * OVERSCAN} + pinned 1 = ${bound}; a rename renders 1 row): ${ok ? "met" : "NOT met"}`);
} finally {
  await browser.close();
  served.close();
}
