// A workspace upload of a large file from the real window to the development console server. A file
// of BENCH_UPLOAD_SIZE bytes (default 1 GiB) is picked in the signed-in console and sent as the
// multipart `file` field to /api/v1/workspace/uploads through the window's forwarding, while the
// resident memory of the client and its WebKit processes is sampled. The baseline, measured in the
// same run: `curl` uploading the same file straight to the same server endpoint.
import { execFile, execFileSync } from "node:child_process";
import { closeSync, ftruncateSync, mkdtempSync, openSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { startDevServer } from "@orvane/console-devserver";

import { openClientWindow, signInOnLoginPage } from "../../e2e/window/client-window.ts";
import { processTree, type Role, roles, rssByRole } from "./processes.ts";

const size = Number(process.env.BENCH_UPLOAD_SIZE ?? 1024 * 1024 * 1024);
const MiB = 1024 * 1024;
const mib = (bytes: number) => (bytes / MiB).toFixed(1);
const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");

// The server keeps uploads in a temporary folder of its own and removes it when closed.
const server = await startDevServer({ listen: "127.0.0.1:0", log: () => {}, control: true });

const work = mkdtempSync(join(tmpdir(), "orvane-bench-ws-upload-"));
const file = join(work, "window-upload.bin");
// A sparse file: reading it costs no disk, so the figures are the window's and the server's.
const fd = openSync(file, "w");
ftruncateSync(fd, size);
closeSync(fd);

async function accessToken(): Promise<string> {
  const res = await fetch(`${server.url}/api/v1/auth/token`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ grant_type: "password", username: "demo", password: "orvane-demo" }),
  });
  return (await res.json()).payload.access_token as string;
}

// curl sends the same file under another name (the server refuses a second file of one name). It runs
// asynchronously: the server lives in this process and must keep reading.
async function direct(token: string): Promise<number> {
  const { stdout } = await promisify(execFile)(
    "curl",
    ["-sS", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "-H", `Authorization: Bearer ${token}`,
      "-F", `file=@${file};filename=curl-upload.bin`, `${server.url}/api/v1/workspace/uploads`],
    { encoding: "utf8" },
  );
  const [status, seconds] = stdout.trim().split(" ");
  if (status !== "200") throw new Error(`curl upload answered ${status}`);
  return Number(seconds);
}

async function inWindow(): Promise<{ seconds: number; growth: Record<Role, number>; before: Record<Role, number> }> {
  const window = await openClientWindow({ name: "bench-upload", scriptTimeoutMs: 120_000 });
  try {
    const session = window.session;
    await signInOnLoginPage(session, server.url);
    await session.waitFor("return location.pathname.startsWith('/app')", 60_000);
    await session.execute(`const input = document.createElement("input");
      input.type = "file"; input.id = "bench-pick"; document.body.append(input);`);
    await session.sendKeys(await session.findElement("#bench-pick"), file);
    const children = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(window.driver.pid)], { encoding: "utf8" });
    const pid = Number(children.split("\n").find((l) => l.trim().endsWith("orvane-client"))?.trim().split(/\s+/)[0]);
    const tree = processTree(pid);
    const found = new Set(tree.values());
    if (!found.has("network") || !found.has("web")) throw new Error("the WebKit processes of the client were not found");
    const before = rssByRole(tree);
    const peak = { ...before };
    const sampler = setInterval(() => {
      const now = rssByRole(tree);
      for (const role of roles) peak[role] = Math.max(peak[role], now[role]);
    }, 50);
    const t0 = performance.now();
    // Started in the page and polled: one long driver call could outlast its HTTP client's limits.
    await session.execute(`window.__upload = null;
      const auth = JSON.parse(localStorage.getItem("orvane.web.auth") ?? "{}");
      const form = new FormData();
      form.append("file", document.getElementById("bench-pick").files[0]);
      fetch("/api/v1/workspace/uploads", { method: "POST", headers: { Authorization: "Bearer " + auth.accessToken }, body: form })
        .then((r) => r.json()).then((j) => (window.__upload = j.payload?.size ?? JSON.stringify(j)), (e) => (window.__upload = String(e)));`);
    const bytes = await session.waitFor<number | string>("return window.__upload", 1_800_000);
    const seconds = (performance.now() - t0) / 1000;
    clearInterval(sampler);
    if (bytes !== size) throw new Error(`the window's upload ended with ${bytes}`);
    const growth = { client: 0, network: 0, web: 0 };
    for (const role of roles) growth[role] = peak[role] - before[role];
    return { seconds, growth, before };
  } finally {
    await window.close(2000);
  }
}

try {
  const loadBefore = load();
  const token = await accessToken();
  const baseline = await direct(token);
  const window = await inWindow();
  const rate = (seconds: number) => size / MiB / seconds;
  console.log(`workspace upload: ${(size / MiB).toFixed(0)} MiB file to the development console server; load average ${loadBefore} at the start, ${load()} at the end`);
  console.log(`  curl straight to the server          ${rate(baseline).toFixed(1)} MiB/s (baseline)`);
  console.log(`  console in the window, forwarded     ${rate(window.seconds).toFixed(1)} MiB/s (ratio ${(rate(window.seconds) / rate(baseline)).toFixed(2)})`);
  console.log("  peak RSS growth during the upload, MiB");
  for (const role of roles) {
    const label = { client: "client process (host)", network: "WebKit network process", web: "WebKit web process (the page)" }[role];
    console.log(`    ${label.padEnd(30)} ${mib(window.growth[role]).padStart(8)}  (before ${mib(window.before[role])})`);
  }
  console.log(`  host growth ${mib(window.growth.client)} MiB; goal <= 64 MiB: ${window.growth.client <= 64 * MiB ? "met" : "NOT met"}`);
} finally {
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
