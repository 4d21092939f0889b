#!/usr/bin/env node
// Timeline view in Chromium, on a production build of its harness page.
//
//   node bench/timeline-view/run.mjs            the benchmark (figures and ratios)
//   node bench/timeline-view/run.mjs --screens  screenshots of a conversation with every
//                                               kind of card, both languages and colour modes
//
// Benchmark: open a 10,000-message session (node views in the document, time to
// first paint of the newest nodes), scroll towards the top, then stream 2,000 chunks
// at 50 per second into it (main-thread time per applied chunk: model update, React
// render and commit, layout; long tasks; JS heap growth after the stream).
// Baseline, measured in the same run: the same steps on a 40-message session.
// Goals: at most 40 node views; chunk median at most 2 ms; no long task over 50 ms;
// heap growth under 50 MB; the 10,000-message figures within 2x of the baseline.
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serveBenchPage } from "../page-build/bench-page.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const screensOnly = process.argv.includes("--screens");
// --profile: a short stream into the 10,000-message session under the JS sampling profiler (where chunk time goes).
const profileOnly = process.argv.includes("--profile");
const CHUNKS = Number(process.env.TIMELINE_BENCH_CHUNKS ?? 2000);
const RATE = 50;

const { chromium } = await import(join(repo, "node_modules/playwright-core/index.mjs"));

const served = await serveBenchPage(here, "timeline view");
const base = served.url;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--enable-precise-memory-info", "--js-flags=--expose-gc",
  ],
});

try {
  if (screensOnly) await screens();
  else if (profileOnly) await profile();
  else await bench();
} finally {
  await browser.close();
  served.close();
}

async function screens() {
  const dir = join(repo, "test-results", "screens");
  mkdirSync(dir, { recursive: true });
  for (const lang of ["zh-CN", "en-US"]) {
    for (const theme of ["light", "dark"]) {
      const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
      const blocked = [];
      page.on("request", (request) => {
        if (!request.url().startsWith(base)) blocked.push(request.url());
      });
      await page.goto(`${base}?mode=gallery&lang=${lang}&theme=${theme}`);
      await page.waitForSelector("body[data-ready=true]");
      const height = await page.evaluate(() => document.querySelector("[data-slot=timeline-scroll]").scrollHeight);
      await page.setViewportSize({ width: 1100, height: Math.min(height + 20, 6000) });
      await page.waitForTimeout(300);
      const file = join(dir, `timeline-view-${lang}-${theme}.png`);
      await page.screenshot({ path: file });
      console.log(`${file}${blocked.length ? `  outside requests: ${blocked.join(", ")}` : ""}`);
      await page.close();
    }
  }
}

async function bench() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(`${base}?mode=bench`);
  await page.waitForFunction(() => "timelineBench" in window);
  const run = async (messages) => {
    const open = await page.evaluate((n) => window.timelineBench.open(n), messages);
    const up = await page.evaluate(() => window.timelineBench.pageUp(10));
    const stream = await page.evaluate(([c, r]) => window.timelineBench.stream(c, r), [CHUNKS, RATE]);
    return { open, up, stream };
  };
  const baseline = await run(40);
  const large = await run(10_000);
  const f = (n) => n.toFixed(2);
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : "n/a");
  console.log(`timeline view (Chromium, production build; baseline: the same 40-message session steps in the same run)`);
  for (const [name, r] of [["40 messages", baseline], ["10,000 messages", large]]) {
    console.log(
      `  ${name}: ${r.open.nodes} nodes, ${r.open.nodeViews} node views, newest drawn ${r.open.drawnNewest}, ` +
        `model ${f(r.open.modelMs)} ms, first paint ${f(r.open.firstPaintMs)} ms; ` +
        `10 scroll steps up: median ${f(r.up.medianMs)} ms, max ${f(r.up.maxMs)} ms, ${r.up.nodeViews} node views`,
    );
    console.log(
      `    stream ${r.stream.chunks} chunks at ${r.stream.perSecond}/s (${f(r.stream.seconds)} s): per chunk median ${f(r.stream.medianMs)} ms (model ${f(r.stream.modelMedianMs)} ms), ` +
        `p95 ${f(r.stream.p95Ms)} ms, max ${f(r.stream.maxMs)} ms; long tasks over 50 ms: ${r.stream.longTasksOver50} ` +
        `(longest ${f(r.stream.longestTaskMs)} ms); heap growth ${f(r.stream.heapGrowthMB)} MB; node views ${r.stream.nodeViews}`,
    );
  }
  console.log(
    `  ratios 10,000 / 40: first paint ${ratio(large.open.firstPaintMs, baseline.open.firstPaintMs)}, ` +
      `chunk median ${ratio(large.stream.medianMs, baseline.stream.medianMs)}, scroll step ${ratio(large.up.medianMs, baseline.up.medianMs)}`,
  );
  const goals = [
    ["at most 40 node views", large.open.nodeViews <= 40 && large.stream.nodeViews <= 40],
    ["newest messages drawn first", large.open.drawnNewest],
    ["chunk median at most 2 ms", large.stream.medianMs <= 2],
    ["no long task over 50 ms while streaming", large.stream.longTasksOver50 === 0],
    ["heap growth under 50 MB", large.stream.heapGrowthMB < 50],
  ];
  for (const [goal, met] of goals) console.log(`  ${met ? "met" : "MISSED"}: ${goal}`);
}

async function profile() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(`${base}?mode=bench`);
  await page.waitForFunction(() => "timelineBench" in window);
  await page.evaluate(() => window.timelineBench.open(10_000));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await cdp.send("Profiler.start");
  const stream = await page.evaluate(() => window.timelineBench.stream(300, 50));
  const { profile: prof } = await cdp.send("Profiler.stop");
  const interval = (prof.endTime - prof.startTime) / 1000 / Math.max(1, prof.samples.length);
  const self = new Map();
  for (const node of prof.nodes) {
    const { functionName, url, lineNumber } = node.callFrame;
    const key = `${functionName || "(anonymous)"} ${url.split("/").pop()}:${lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + (node.hitCount ?? 0) * interval);
  }
  console.log(`300 chunks: per chunk median ${stream.medianMs.toFixed(2)} ms; self time (ms) by function:`);
  for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${ms.toFixed(1).padStart(8)}  ${key}`);
}
