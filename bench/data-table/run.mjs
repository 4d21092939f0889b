#!/usr/bin/env node
// The list table with 10,000 rows in Chromium, on a production build of its benchmark page.
// Figures: rows in the document and time to first draw (render start to the next frame), median
// of several runs. Baseline, measured in the same run: a plain TanStack table drawing every row.
// Goals: rows in the document no more than the visible rows plus a small overscan; first draw
// under 100 ms.
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serveBenchPage } from "../page-build/bench-page.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const ROWS = Number(process.env.DATA_TABLE_BENCH_ROWS ?? 10_000);
const RUNS = Number(process.env.DATA_TABLE_BENCH_RUNS ?? 7);

const { chromium } = await import(join(repo, "node_modules/playwright-core/index.mjs"));

const served = await serveBenchPage(here, "data table");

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
  for (const kind of ["data-table", "plain"]) {
    await page.evaluate(([k, n]) => window.tableBench.draw(k, n), [kind, 100]); // warm-up
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await page.evaluate(([k, n]) => window.tableBench.draw(k, n), [kind, ROWS]));
    results[kind] = { rows: runs[0].rows, ms: median(runs.map((r) => r.ms)) };
  }
  const visible = await page.evaluate(() => Math.ceil((window.innerHeight * 0.7) / 44));
  const table = results["data-table"];
  const plain = results.plain;
  console.log(`data table, ${ROWS} rows: ${table.rows} rows in the document (view holds ${visible}), first draw ${table.ms.toFixed(1)} ms (median of ${RUNS})`);
  console.log(`baseline, plain TanStack table drawing every row: ${plain.rows} rows in the document, first draw ${plain.ms.toFixed(1)} ms`);
  console.log(`ratio data table / baseline: rows ${(table.rows / plain.rows).toFixed(4)}, first draw ${(table.ms / plain.ms).toFixed(3)}`);
  const ok = table.rows <= visible + 20 && table.ms < 100;
  console.log(`goal (rows <= view + 20 overscan, first draw < 100 ms): ${ok ? "met" : "NOT met"}`);
} finally {
  await browser.close();
  served.close();
}
