// A large upload from the real window. A file of BENCH_UPLOAD_SIZE bytes
// (default 1 GiB) is picked in the page through a file input and sent with
// fetch to /api/ (the console's request script takes it to the window's upload
// listener, the host forwards it to a loopback server that counts the bytes).
// The resident memory of the client and of its WebKit network and web
// processes is sampled meanwhile. The baseline, measured in the same run, is
// this script sending the same file straight to the same server.
import { execFileSync } from "node:child_process";
import { closeSync, createReadStream, ftruncateSync, mkdtempSync, openSync, rmSync } from "node:fs";
import { createServer, request } from "node:http";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";

import { Driver, listenOnLoopback } from "../../e2e/window/webdriver.ts";
import { endProcess, processTree, type Role, roles, rssByRole } from "./processes.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const size = Number(process.env.BENCH_UPLOAD_SIZE ?? 1024 * 1024 * 1024);
const MiB = 1024 * 1024;
const mib = (bytes: number) => (bytes / MiB).toFixed(1);
const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");

let received = 0;
const server = createServer((req, res) => {
  let bytes = 0;
  req.on("data", (chunk: Buffer) => (bytes += chunk.length));
  req.on("end", () => {
    received = bytes;
    res.writeHead(201, { "Content-Type": "application/json" });
    res.end(JSON.stringify({ bytes }));
  });
});
const base = await listenOnLoopback(server);

const work = mkdtempSync(join(tmpdir(), "orvane-bench-upload-"));
const file = join(work, "upload.bin");
// A sparse file: reading it costs no disk, so the figures are the window's.
const fd = openSync(file, "w");
ftruncateSync(fd, size);
closeSync(fd);

async function direct(): Promise<number> {
  const t0 = performance.now();
  await new Promise<void>((resolve, reject) => {
    const req = request(`${base}/api/v1/upload`, { method: "POST", headers: { "Content-Length": String(size) } }, (res) => {
      res.resume();
      res.on("end", () => resolve());
    });
    req.on("error", reject);
    createReadStream(file, { highWaterMark: 256 * 1024 }).pipe(req);
  });
  if (received !== size) throw new Error(`short direct upload: ${received}`);
  return (performance.now() - t0) / 1000;
}

async function inWindow(): Promise<{ seconds: number; growth: Record<Role, number>; before: Record<Role, number> }> {
  const home = mkdtempSync(join(tmpdir(), "orvane-bench-"));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache"), ORVANE_AUTOMATION: "1" };
  const driver = await Driver.start({ env });
  let pid = 0;
  try {
    const session = await driver.newSession(client);
    await session.setTimeouts({ script: 600_000 });
    await session.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 60_000);
    await session.evaluate(`await window.orvaneHost.App.SetServerBaseURI(${JSON.stringify(base)})`);
    await session.execute(`const input = document.createElement("input");
      input.type = "file"; input.id = "pick"; document.body.prepend(input);`);
    await session.sendKeys(await session.findElement("#pick"), file);
    const children = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(driver.pid)], { encoding: "utf8" });
    pid = Number(children.split("\n").find((l) => l.trim().endsWith("orvane-client"))?.trim().split(/\s+/)[0]);
    const tree = processTree(pid);
    const found = new Set(tree.values());
    if (!found.has("network") || !found.has("web")) throw new Error("the WebKit processes of the client were not found");
    const before = rssByRole(tree);
    const peak = { ...before };
    const sampler = setInterval(() => {
      const now = rssByRole(tree);
      for (const role of roles) peak[role] = Math.max(peak[role], now[role]);
    }, 50);
    received = 0;
    const t0 = performance.now();
    // Started in the page and polled, as one long WebDriver call could outlast
    // the HTTP client's time limits on a busy machine.
    await session.execute(`window.__upload = null;
      const file = document.getElementById("pick").files[0];
      fetch("/api/v1/upload", { method: "POST", body: file })
        .then((r) => r.json()).then((j) => (window.__upload = j.bytes), (e) => (window.__upload = String(e)));`);
    const bytes = await session.waitFor<number | string>("return window.__upload", 1_800_000);
    const seconds = (performance.now() - t0) / 1000;
    clearInterval(sampler);
    await session.close();
    if (bytes !== size || received !== size) throw new Error(`short upload: page ${bytes}, server ${received}`);
    const growth = { client: 0, network: 0, web: 0 };
    for (const role of roles) growth[role] = peak[role] - before[role];
    return { seconds, growth, before };
  } finally {
    await driver.stop();
    if (pid > 0) await endProcess(pid);
    await new Promise((r) => setTimeout(r, 2000));
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 500 });
  }
}

try {
  const loadBefore = load();
  const baseline = await direct();
  const window = await inWindow();
  const rate = (seconds: number) => size / MiB / seconds;
  console.log(`window upload: ${(size / MiB).toFixed(0)} MiB file picked in the page; load average ${loadBefore} at the start, ${load()} at the end`);
  console.log(`  script sends the file to the server   ${rate(baseline).toFixed(1)} MiB/s (baseline)`);
  console.log(`  page sends it through /api/          ${rate(window.seconds).toFixed(1)} MiB/s (ratio ${(rate(window.seconds) / rate(baseline)).toFixed(2)})`);
  console.log("  peak RSS growth during the upload, MiB");
  for (const role of roles) {
    const label = { client: "client process", network: "WebKit network process", web: "WebKit web process (the page)" }[role];
    console.log(`    ${label.padEnd(30)} ${mib(window.growth[role]).padStart(8)}  (before ${mib(window.before[role])})`);
  }
  const clientGoal = window.growth.client <= 64 * MiB ? "met" : "not met";
  const pageGoal = window.growth.web < size / 4 ? "met" : "not met";
  console.log(`  client growth ${mib(window.growth.client)} MiB; goal <= 64 MiB: ${clientGoal}`);
  console.log(`  page growth ${mib(window.growth.web)} MiB; goal: well below the file's size (< 1/4): ${pageGoal}`);
} finally {
  server.closeAllConnections();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
