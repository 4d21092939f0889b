#!/usr/bin/env node
// The work group canvas with a 400-agent group in Chromium, on a production build of its benchmark
// page. Figures: time to the first laid-out draw (median of several runs) and frame times while the
// view is panned and zoomed for 5 s (p50, p95). Baseline, measured in the same run: React Flow with
// the same nodes at fixed positions drawn as default nodes. The two sides take turns (draws in
// pairs whose order alternates, pan-and-zoom rounds in the order canvas, baseline, baseline,
// canvas), so a change in the machine's load during the run falls on both. Goals: p95 frame
// <= 33 ms; first draw and p95 frame at most 1.5x the baseline.
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serveBenchPage } from "../page-build/bench-page.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const WORKERS = Number(process.env.CANVAS_BENCH_AGENTS ?? 400);
const RUNS = Number(process.env.CANVAS_BENCH_RUNS ?? 15);
const MOVE_MS = Number(process.env.CANVAS_BENCH_MOVE_MS ?? 5000);
/** Pan-and-zoom rounds per side. */
const MOVE_ROUNDS = Number(process.env.CANVAS_BENCH_MOVE_ROUNDS ?? 2);
const KINDS = ["console", "baseline"];

const { chromium } = await import(join(repo, "node_modules/playwright-core/index.mjs"));

const served = await serveBenchPage(here, "work group canvas");

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

/**
 * A point of the empty pane near the middle of the window: a drag from there pans the view, where a
 * drag from a card would move the card instead.
 */
function panePoint(page) {
  return page.evaluate(() => {
    for (let dy = 0; dy <= 300; dy += 15) {
      for (const dx of [0, -150, 150, -300, 300]) {
        const point = { x: 700 + dx, y: 450 + dy };
        if (document.elementFromPoint(point.x, point.y)?.classList.contains("react-flow__pane")) return point;
      }
    }
    throw new Error("no empty spot of the pane to drag from");
  });
}

/** Pans by dragging the pane and zooms with the wheel, in turns, while the page records frames. */
async function move(page) {
  const recording = page.evaluate((ms) => window.canvasBench.frames(ms), MOVE_MS);
  const end = Date.now() + MOVE_MS - 200;
  let step = 0;
  while (Date.now() < end) {
    if (step % 2 === 0) {
      const from = await panePoint(page);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x + (step % 4 === 0 ? -300 : 300), from.y - 150, { steps: 12 });
      await page.mouse.up();
    } else {
      await page.mouse.move(700, 450);
      for (let i = 0; i < 6; i++) await page.mouse.wheel(0, step % 4 === 1 ? -120 : 120);
    }
    step++;
  }
  return recording;
}

try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(served.url);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  const draw = (kind, workers) => page.evaluate(([k, n]) => window.canvasBench.draw(k, n), [kind, workers]);
  // warm-up: each side once small and once at full size, not counted
  for (const kind of KINDS) {
    await draw(kind, 10);
    await draw(kind, WORKERS);
  }
  const runs = { console: [], baseline: [] };
  for (let i = 0; i < RUNS; i++) {
    for (const kind of i % 2 ? [...KINDS].reverse() : KINDS) runs[kind].push(await draw(kind, WORKERS));
  }
  const frames = { console: [], baseline: [] };
  for (let round = 0; round < MOVE_ROUNDS; round++) {
    for (const kind of round % 2 ? [...KINDS].reverse() : KINDS) {
      await draw(kind, WORKERS);
      frames[kind].push(...(await move(page)));
    }
  }
  const results = {};
  for (const kind of KINDS) {
    const ms = runs[kind].map((r) => r.ms);
    results[kind] = {
      nodes: runs[kind][0].nodes,
      draw: median(ms),
      low: Math.min(...ms),
      high: Math.max(...ms),
      p50: percentile(frames[kind], 0.5),
      p95: percentile(frames[kind], 0.95),
      frames: frames[kind].length,
    };
  }
  const c = results.console;
  const b = results.baseline;
  const line = (name, r) =>
    `${name}: ${r.nodes} cards in the document, first laid-out draw ${r.draw.toFixed(1)} ms (median of ${RUNS}, ${r.low.toFixed(1)} to ${r.high.toFixed(1)}); pan and zoom ${MOVE_ROUNDS} x ${MOVE_MS / 1000} s: ${r.frames} frames, p50 ${r.p50.toFixed(1)} ms, p95 ${r.p95.toFixed(1)} ms`;
  console.log(line(`work group canvas, ${WORKERS} agents + manager`, c));
  console.log(line("baseline, React Flow default nodes at fixed positions", b));
  const pairRatios = runs.console.map((r, i) => r.ms / runs.baseline[i].ms);
  console.log(`first draw, canvas / baseline within each pair: median ${median(pairRatios).toFixed(3)}`);
  const drawRatio = c.draw / b.draw;
  const frameRatio = c.p95 / b.p95;
  console.log(`ratio canvas / baseline: first draw ${drawRatio.toFixed(3)}, p95 frame ${frameRatio.toFixed(3)}`);
  const ok = c.p95 <= 33 && drawRatio <= 1.5 && frameRatio <= 1.5;
  console.log(`goal (p95 frame <= 33 ms, first draw and p95 frame <= 1.5x baseline): ${ok ? "met" : "NOT met"}`);
} finally {
  await browser.close();
  served.close();
}
