// A large answer in the real window. The page reads a body of BENCH_SIZE bytes
// from a loopback server twice, each time in a fresh client:
//   - through the window's `/api/` forwarding (custom scheme -> host -> server);
//   - straight from the server over WebKit's own HTTP stack (CORS allows the
//     console origin), the comparison for what WebKit itself keeps.
// Meanwhile the resident memory of the client process and of its WebKit
// children (network and web process) is sampled. Prints throughput and peak
// growth per process for both reads, with the ratios between them, and a
// direct read by this script as the throughput baseline.
// BENCH_READER=slow makes the page wait for a 1 ms timer after every chunk
// (a page that reads more slowly than the data arrives).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";

import { Driver, listenOnLoopback } from "../../e2e/window/webdriver.ts";
import { endProcess, processTree, type Role, roles, rssByRole } from "./processes.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const size = Number(process.env.BENCH_SIZE ?? 1024 * 1024 * 1024);
const slowReader = process.env.BENCH_READER === "slow";
const consoleOrigin = "orvane://console";
const MiB = 1024 * 1024;
const mib = (bytes: number) => (bytes / MiB).toFixed(1);
const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");

const server = createServer((req, res) => {
  const cors: Record<string, string> =
    req.headers.origin === consoleOrigin ? { "Access-Control-Allow-Origin": consoleOrigin } : {};
  if (req.method === "OPTIONS") {
    res.writeHead(204, { ...cors, "Access-Control-Allow-Headers": "*" });
    res.end();
    return;
  }
  res.writeHead(200, { ...cors, "Content-Type": "application/octet-stream", "Content-Length": String(size) });
  const chunk = Buffer.alloc(256 * 1024, 7);
  let sent = 0;
  const pump = () => {
    while (sent < size) {
      const n = Math.min(chunk.length, size - sent);
      sent += n;
      if (!res.write(n === chunk.length ? chunk : chunk.subarray(0, n))) return void res.once("drain", pump);
    }
    res.end();
  };
  res.on("close", () => (sent = size));
  pump();
});
const base = await listenOnLoopback(server);

interface Result {
  seconds: number;
  growth: Record<Role, number>; // peak minus before, per role
  totalGrowth: number; // peak of the sum minus the sum before
  before: Record<Role, number>;
}

// --- one read in a fresh client -------------------------------------------

async function readInWindow(url: string): Promise<Result> {
  const home = mkdtempSync(join(tmpdir(), "orvane-bench-"));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    ORVANE_AUTOMATION: "1",
  };
  const driver = await Driver.start({ env });
  let pid = 0;
  try {
    const session = await driver.newSession(client);
    await session.setTimeouts({ script: 600_000 });
    await session.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 60_000);
    await session.evaluate(`await window.orvaneHost.App.SetServerBaseURI(${JSON.stringify(base)})`);
    const children = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(driver.pid)], { encoding: "utf8" });
    pid = Number(children.split("\n").find((l) => l.trim().endsWith("orvane-client"))?.trim().split(/\s+/)[0]);
    const tree = processTree(pid);
    const found = new Set(tree.values());
    if (!found.has("network") || !found.has("web")) throw new Error("the WebKit processes of the client were not found");

    const before = rssByRole(tree);
    const peak = { ...before };
    const sum = (r: Record<Role, number>) => roles.reduce((t, role) => t + r[role], 0);
    let peakTotal = sum(before);
    const sampler = setInterval(() => {
      const now = rssByRole(tree);
      for (const role of roles) peak[role] = Math.max(peak[role], now[role]);
      peakTotal = Math.max(peakTotal, sum(now));
    }, 50);
    const t0 = performance.now();
    // Started in the page and polled: one long WebDriver call would outlast
    // the HTTP client's time limits on a slow machine.
    await session.execute(`window.__benchBytes = null;
      (async () => {
        const res = await fetch(${JSON.stringify(url)});
        const reader = res.body.getReader();
        let n = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          n += value.length;
          ${slowReader ? "await new Promise((r) => setTimeout(r, 1));" : ""}
        }
        window.__benchBytes = n;
      })().catch((e) => (window.__benchBytes = String(e)));`);
    const bytes = await session.waitFor<number | string>("return window.__benchBytes", 1_800_000);
    const seconds = (performance.now() - t0) / 1000;
    clearInterval(sampler);
    await session.close();
    if (bytes !== size) throw new Error(`short read of ${url}: ${bytes}`);
    const growth = { client: 0, network: 0, web: 0 };
    for (const role of roles) growth[role] = peak[role] - before[role];
    return { seconds, growth, totalGrowth: peakTotal - sum(before), before };
  } finally {
    await driver.stop();
    // Ending the session does not always end the client; a client left over
    // would hold its connection to the server and skew the next read.
    if (pid > 0) await endProcess(pid);
    // WebKit's helper processes may still be writing caches for a moment.
    await new Promise((r) => setTimeout(r, 2000));
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 500 });
    } catch (e) {
      console.error(`bench/window: could not remove ${home}: ${String(e)}`);
    }
  }
}

// --- run --------------------------------------------------------------------

try {
  const loadBefore = load();
  let t0 = performance.now();
  const direct = await fetch(`${base}/api/v1/blob`);
  let directBytes = 0;
  for await (const part of direct.body as unknown as AsyncIterable<Uint8Array>) directBytes += part.length;
  const scriptSeconds = (performance.now() - t0) / 1000;
  if (directBytes !== size) throw new Error(`short direct read: ${directBytes}`);

  const viaWindow = await readInWindow("/api/v1/blob");
  const viaHttp = await readInWindow(`${base}/api/v1/blob`);

  const rate = (seconds: number) => size / MiB / seconds;
  const ratio = (a: number, b: number) => (b > 0 ? (a / b).toFixed(2) : "n/a");
  console.log(`window stream: ${(size / MiB).toFixed(0)} MiB, ${slowReader ? "slow" : "fast"} page reader; load average ${loadBefore} at the start, ${load()} at the end`);
  console.log(`  script reads the server      ${rate(scriptSeconds).toFixed(1)} MiB/s (baseline)`);
  console.log(`  page reads through /api/     ${rate(viaWindow.seconds).toFixed(1)} MiB/s (ratio ${ratio(rate(viaWindow.seconds), rate(scriptSeconds))})`);
  console.log(`  page reads the server (HTTP) ${rate(viaHttp.seconds).toFixed(1)} MiB/s (ratio ${ratio(rate(viaHttp.seconds), rate(scriptSeconds))})`);
  console.log("  peak RSS growth, MiB         through /api/   over HTTP   ratio");
  for (const role of roles) {
    const label = { client: "client process", network: "WebKit network process", web: "WebKit web process" }[role];
    console.log(
      `    ${label.padEnd(26)} ${mib(viaWindow.growth[role]).padStart(10)} ${mib(viaHttp.growth[role]).padStart(11)}   ${ratio(viaWindow.growth[role], viaHttp.growth[role])}`,
    );
  }
  console.log(`    ${"all three".padEnd(26)} ${mib(viaWindow.totalGrowth).padStart(10)} ${mib(viaHttp.totalGrowth).padStart(11)}   ${ratio(viaWindow.totalGrowth, viaHttp.totalGrowth)}`);
  const clientGoal = viaWindow.growth.client <= 64 * MiB ? "met" : "not met";
  console.log(`  client growth through /api/: ${mib(viaWindow.growth.client)} MiB (before ${mib(viaWindow.before.client)} MiB); goal <= 64 MiB: ${clientGoal}`);
} finally {
  server.closeAllConnections();
  server.close();
}
