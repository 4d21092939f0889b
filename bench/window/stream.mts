// A large answer through the window: the page reads a body of SIZE bytes that
// the API forwarding fetches from a loopback server. Prints the throughput
// against a direct read of the same server in this run, and how much the
// client process (the host side) grew meanwhile.
import { execFileSync } from "node:child_process";
import { readFileSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { Driver } from "../../e2e/window/webdriver.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const size = Number(process.env.BENCH_SIZE ?? 1024 * 1024 * 1024);
const MiB = 1024 * 1024;

const server = createServer((req, res) => {
  res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": String(size) });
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
await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
const address = server.address();
const base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;

// Baseline: the same body read directly.
let t0 = performance.now();
const direct = await fetch(`${base}/api/v1/blob`);
let directBytes = 0;
for await (const part of direct.body as unknown as AsyncIterable<Uint8Array>) directBytes += part.length;
const directSeconds = (performance.now() - t0) / 1000;

const home = mkdtempSync(join(tmpdir(), "orvane-bench-"));
const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache"), ORVANE_AUTOMATION: "1" };
const driver = await Driver.start({ env });
try {
  const session = await driver.newSession(client);
  await session.setTimeouts({ script: 600_000 });
  await session.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 60_000);
  await session.evaluate(`await window.orvaneHost.App.SetServerBaseURI(${JSON.stringify(base)})`);
  const children = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(driver.pid)], { encoding: "utf8" });
  const pid = Number(children.split("\n").find((l) => l.trim().endsWith("orvane-client"))?.trim().split(/\s+/)[0]);
  const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0) * 1024;
  const before = rss();
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, rss())), 50);
  t0 = performance.now();
  // Started in the page and polled: one long WebDriver call would outlast
  // the HTTP client's time limits on a slow machine.
  await session.execute(`window.__benchBytes = null;
    (async () => {
      const res = await fetch("/api/v1/blob");
      const reader = res.body.getReader();
      let n = 0;
      for (;;) { const { done, value } = await reader.read(); if (done) break; n += value.length; }
      window.__benchBytes = n;
    })().catch((e) => (window.__benchBytes = -1));`);
  const windowBytes = await session.waitFor<number>("return window.__benchBytes", 900_000);
  const windowSeconds = (performance.now() - t0) / 1000;
  clearInterval(sampler);
  await session.close();

  if (windowBytes !== size || directBytes !== size) throw new Error(`short read: window ${windowBytes}, direct ${directBytes}`);
  const directRate = size / MiB / directSeconds;
  const windowRate = size / MiB / windowSeconds;
  console.log(`window stream: ${(size / MiB).toFixed(0)} MiB`);
  console.log(`  direct read      ${directRate.toFixed(1)} MiB/s`);
  console.log(`  through window   ${windowRate.toFixed(1)} MiB/s  (ratio ${(windowRate / directRate).toFixed(3)})`);
  // The shell hands WebKit at most its socket buffer; what grows beyond that
  // is WebKit queueing data inside the client process while the page reads
  // more slowly than WebKit pulls from the stream.
  console.log(`  client RSS growth ${((peak - before) / MiB).toFixed(1)} MiB (before ${(before / MiB).toFixed(0)} MiB, peak ${(peak / MiB).toFixed(0)} MiB; goal <= 64 MiB)`);
} finally {
  await driver.stop();
  server.close();
  // WebKit's helper processes may still be writing caches for a moment.
  await new Promise((r) => setTimeout(r, 2000));
  try {
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 500 });
  } catch (e) {
    console.error(`bench/window: could not remove ${home}: ${String(e)}`);
  }
}
