// Many requests at once from the real window: the page starts N fetches to
// /api/ together (N = 64, 256, 1000; BENCH_CONCURRENCY="64,256" for others)
// against a loopback server that answers each after 20 ms. Counts errors,
// latency percentiles seen by the page, and the client's peak thread count
// and memory growth (the window serves requests on a bounded pool and queues
// the rest). The baseline is this script sending the same N requests straight
// to the server at once.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { Agent, createServer, get } from "node:http";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";

import { Driver, listenOnLoopback } from "../../e2e/window/webdriver.ts";
import { endProcess } from "./processes.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const levels = (process.env.BENCH_CONCURRENCY ?? "64,256,1000").split(",").map(Number);
const DELAY_MS = 20;
const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");

const server = createServer((req, res) => {
  setTimeout(() => {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify({ url: req.url }));
  }, DELAY_MS);
});
server.maxConnections = 10_000;
const base = await listenOnLoopback(server);

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

async function direct(n: number): Promise<{ errors: number; p50: number; p99: number }> {
  const agent = new Agent({ keepAlive: true, maxSockets: Infinity });
  const times: number[] = [];
  let errors = 0;
  await Promise.all(
    Array.from({ length: n }, (_, i) =>
      new Promise<void>((resolve) => {
        const t0 = performance.now();
        get(`${base}/api/v1/slow?i=${i}`, { agent }, (res) => {
          res.resume();
          res.on("end", () => {
            if (res.statusCode !== 200) errors++;
            times.push(performance.now() - t0);
            resolve();
          });
        }).on("error", () => {
          errors++;
          resolve();
        });
      }),
    ),
  );
  agent.destroy();
  times.sort((a, b) => a - b);
  return { errors, p50: percentile(times, 50), p99: percentile(times, 99) };
}

function threadsAndRss(pid: number): { threads: number; rss: number } {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return {
    threads: Number(/Threads:\s+(\d+)/.exec(status)?.[1] ?? 0),
    rss: Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) * 1024,
  };
}

const home = mkdtempSync(join(tmpdir(), "orvane-bench-"));
const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache"), ORVANE_AUTOMATION: "1" };
const driver = await Driver.start({ env });
let pid = 0;
try {
  const session = await driver.newSession(client);
  await session.setTimeouts({ script: 600_000 });
  await session.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 60_000);
  await session.evaluate(`await window.orvaneHost.App.SetServerBaseURI(${JSON.stringify(base)})`);
  const children = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(driver.pid)], { encoding: "utf8" });
  pid = Number(children.split("\n").find((l) => l.trim().endsWith("orvane-client"))?.trim().split(/\s+/)[0]);
  console.log(`window concurrency: page fetches to /api/ answered after ${DELAY_MS} ms; load average ${load()} at the start`);
  console.log("  N      errors  p50 ms  p99 ms  (direct p50/p99, p99 ratio)  client threads before/peak  client RSS growth MiB");
  for (const n of levels) {
    const baseline = await direct(n);
    const before = threadsAndRss(pid);
    let peakThreads = before.threads;
    let peakRss = before.rss;
    const sampler = setInterval(() => {
      const now = threadsAndRss(pid);
      peakThreads = Math.max(peakThreads, now.threads);
      peakRss = Math.max(peakRss, now.rss);
    }, 20);
    await session.execute(`window.__round = null;
      (async () => {
        const times = [];
        let errors = 0;
        await Promise.all(Array.from({ length: ${n} }, async (_, i) => {
          const t0 = performance.now();
          try {
            const r = await fetch("/api/v1/slow?i=" + i);
            await r.text();
            if (r.status !== 200) errors++;
          } catch { errors++; }
          times.push(performance.now() - t0);
        }));
        times.sort((a, b) => a - b);
        const at = (p) => times[Math.min(times.length - 1, Math.floor(p / 100 * times.length))];
        window.__round = { errors, p50: at(50), p99: at(99) };
      })();`);
    const round = await session.waitFor<{ errors: number; p50: number; p99: number }>("return window.__round", 600_000);
    clearInterval(sampler);
    console.log(
      `  ${String(n).padEnd(6)} ${String(round.errors).padStart(6)}  ${round.p50.toFixed(0).padStart(6)}  ${round.p99.toFixed(0).padStart(6)}` +
        `  (${baseline.p50.toFixed(0)}/${baseline.p99.toFixed(0)}, ${(round.p99 / baseline.p99).toFixed(1)})`.padEnd(30) +
        `  ${before.threads}/${peakThreads}`.padEnd(29) +
        `  ${((peakRss - before.rss) / 1024 / 1024).toFixed(1)}`,
    );
  }
  console.log(`  load average ${load()} at the end`);
  await session.close();
} finally {
  await driver.stop();
  if (pid > 0) await endProcess(pid);
  server.closeAllConnections();
  server.close();
  await new Promise((r) => setTimeout(r, 2000));
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 500 });
}
