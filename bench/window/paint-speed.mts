// Drawing speed in the real window, as built against GL drawing, started in turn in the same run:
//
//   bash scripts/with-xvfb.sh node --import tsx bench/window/paint-speed.mts
//
// Where GL is only software, the client draws on the CPU (GTK with cairo, WebKit rasterising with Skia
// on the CPU). This measures what that costs once the page moves, against the same client given other
// choices through its environment (a value set there is kept by the client): "GL" (GTK's GL renderer and
// WebKit's accelerated compositing, through the emulated GL) and "no compositing" (WebKit composites the
// page without GL: every change is repainted on the CPU). Each side is a fresh client;
// BENCH_PAINT_ROUNDS (default 4) rounds, a different side first in each; each task runs
// BENCH_PAINT_SECONDS (default 4) on the login page, driven by requestAnimationFrame:
//   scroll  - a scrolled list of 2,000 messages (some as rounded, shadowed cards), a fixed step a frame;
//   canvas  - a 3,000 x 2,000 plane of 300 cards moved by transform: translate() scale() every frame;
//   dialog  - a dialog fading and zooming in and out (CSS transitions) over a dimmed, blurred backdrop.
// Per task: frames the page got (animation frame callbacks a second), the 95th percentile of the
// interval between them, updates that reached the X screen a second (DAMAGE reports on the root
// window, counted by screen-updates.c) and the CPU time of the client and all processes below it
// (and of the X server, which receives every frame) as a share of one core.
// Prints the medians of every side and the per-round ratios against GL; it states no goal.
import { execFileSync, spawn, type ChildProcessByStdio } from "node:child_process";
import type { Readable, Writable } from "node:stream";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { PageInspector } from "../../e2e/window/page-inspector.ts";
import { startInspectedClient } from "../../e2e/window/inspected-client.ts";
import { removeHome } from "../../e2e/window/webdriver.ts";
import { descendants } from "./processes.ts";
import { median, percentile } from "./stats.ts";

const ROUNDS = Number(process.env.BENCH_PAINT_ROUNDS ?? 4);
const SECONDS = Number(process.env.BENCH_PAINT_SECONDS ?? 4);
// The sides, each given through the client's environment. GTK 4.8 names its GL renderer "gl" ("ngl"
// is not known to it and falls back with a warning); "0" turns WebKit's accelerated compositing on.
const SIDES: Record<string, Record<string, string>> = {
  "as built": {},
  "no compositing": { WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
  GL: { GSK_RENDERER: "gl", WEBKIT_DISABLE_COMPOSITING_MODE: "0" },
};
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Each task: `setup` builds its content over the login page (not measured), `frame(elapsed, n)` is
// run in every animation frame of the measured part. Both run in the page.
const TASKS: Record<string, { setup: string; frame: string }> = {
  scroll: {
    setup: `
      const root = document.createElement("div");
      root.style.cssText = "position:fixed;inset:0;z-index:2147483647;overflow-y:auto;background:#f6f6f7;color:#1f2328;font:14px/1.5 sans-serif";
      const words = "the agent read the files of the workspace and answered with a plan of three steps before it ran the tools".split(" ");
      let html = "";
      for (let i = 0; i < 2000; i++) {
        let text = "";
        for (let w = 0; w < 20 + (i * 7) % 60; w++) text += words[(i + w * 3) % words.length] + " ";
        const card = i % 4 === 0 ? "background:#fff;border-radius:12px;box-shadow:0 2px 10px rgba(0,0,0,.14);" : "";
        const code = i % 5 === 0 ? '<pre style="background:#24292f;color:#e6edf3;border-radius:8px;padding:8px 12px;margin:8px 0 0;overflow:hidden">npm run build -- --mode production</pre>' : "";
        html += '<article style="max-width:760px;margin:12px auto;padding:12px 16px;' + card + '"><header style="font-weight:600">' +
          (i % 2 ? "assistant" : "user") + " #" + i + '</header><p style="margin:4px 0 0">' + text + "</p>" + code + "</article>";
      }
      root.innerHTML = html;
      document.body.appendChild(root);
      return root;`,
    frame: `root.scrollTop += 12;`,
  },
  canvas: {
    setup: `
      const root = document.createElement("div");
      root.style.cssText = "position:fixed;inset:0;z-index:2147483647;overflow:hidden;background:#fafafa;font:13px/1.4 sans-serif;color:#1f2328";
      const plane = document.createElement("div");
      plane.style.cssText = "position:absolute;left:0;top:0;width:3000px;height:2000px;transform-origin:0 0;" +
        "background-image:radial-gradient(#c8c8cc 1px,transparent 1px);background-size:20px 20px";
      let html = "";
      for (let i = 0; i < 300; i++) {
        const x = 40 + (i % 20) * 146, y = 40 + Math.floor(i / 20) * 128;
        html += '<div style="position:absolute;left:' + x + "px;top:" + y + 'px;width:128px;height:96px;box-sizing:border-box;padding:8px 10px;' +
          'background:#fff;border:1px solid #d0d7de;border-radius:10px;box-shadow:0 1px 4px rgba(0,0,0,.12)">' +
          '<div style="font-weight:600">Agent ' + i + '</div><div style="color:#57606a">' + (i * 37) % 1000 + ' token</div>' +
          '<div style="color:#57606a">' + (i % 7) + " tool</div></div>";
      }
      plane.innerHTML = html;
      root.appendChild(plane);
      document.body.appendChild(root);
      root.plane = plane;
      return root;`,
    frame: `
      const x = -700 + 500 * Math.sin(n / 50), y = -450 + 350 * Math.cos(n / 65), s = 0.8 + 0.25 * Math.sin(n / 80);
      root.plane.style.transform = "translate(" + x.toFixed(1) + "px," + y.toFixed(1) + "px) scale(" + s.toFixed(3) + ")";`,
  },
  dialog: {
    setup: `
      const root = document.createElement("div");
      root.innerHTML = '<style>' +
        '.pb-backdrop{position:fixed;inset:0;z-index:2147483646;background:rgba(0,0,0,.4);-webkit-backdrop-filter:blur(4px);backdrop-filter:blur(4px);' +
        'opacity:0;visibility:hidden;transition:opacity .2s,visibility 0s linear .2s}' +
        '.pb-dialog{position:fixed;left:50%;top:50%;z-index:2147483647;width:520px;padding:24px;box-sizing:border-box;background:#fff;' +
        'border-radius:12px;box-shadow:0 16px 48px rgba(0,0,0,.3);font:14px/1.5 sans-serif;color:#1f2328;' +
        'opacity:0;visibility:hidden;transform:translate(-50%,-50%) scale(.95);transition:opacity .2s,transform .2s,visibility 0s linear .2s}' +
        '[data-open] > .pb-backdrop,[data-open] > .pb-dialog{opacity:1;visibility:visible;transition-delay:0s}' +
        '[data-open] > .pb-dialog{transform:translate(-50%,-50%) scale(1)}</style>' +
        '<div class="pb-backdrop"></div><div class="pb-dialog"><h2 style="margin:0 0 8px">Delete session</h2>' +
        '<p>The session, its messages and its files are removed for every member of the workspace.</p>' +
        '<div style="display:flex;gap:8px;justify-content:flex-end"><button>Cancel</button><button>Delete</button></div></div>';
      document.body.appendChild(root);
      return root;`,
    // opens and closes every 400 ms: a 200 ms transition, then 200 ms still
    frame: `root.toggleAttribute("data-open", Math.floor(elapsed / 400) % 2 === 0);`,
  },
};

interface Figures {
  fps: number; // animation frames a second
  p95: number; // 95th percentile of the frame interval, ms
  screen: number; // updates on the X screen a second
  cpu: number; // CPU time of the client's processes, share of one core
  xserver: number; // CPU time of the X server, share of one core
}

// Builds the DAMAGE counter next to the other build outputs of this run.
function buildCounter(dir: string): string {
  const source = join(dirname(fileURLToPath(import.meta.url)), "screen-updates.c");
  const out = join(dir, "screen-updates");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "x11", "xdamage"], { encoding: "utf8" })
    .trim()
    .split(/\s+/);
  execFileSync("cc", ["-O2", "-o", out, source, ...flags], { stdio: "inherit" });
  return out;
}

class ScreenUpdates {
  private readonly lines: AsyncIterableIterator<string>;
  private constructor(private readonly child: ChildProcessByStdio<Writable, Readable, null>) {
    this.lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  }
  static start(path: string): ScreenUpdates {
    const child = spawn(path, [], { stdio: ["pipe", "pipe", "inherit"] });
    return new ScreenUpdates(child);
  }
  private async ask(command: string): Promise<string> {
    this.child.stdin.write(command + "\n");
    const next = await this.lines.next();
    if (next.done) throw new Error("screen-updates ended");
    return next.value;
  }
  async begin(): Promise<void> {
    if ((await this.ask("start")) !== "ok") throw new Error("screen-updates did not start counting");
  }
  async end(): Promise<number[]> {
    return (JSON.parse(await this.ask("stop")) as { updates: number[] }).updates;
  }
  close(): void {
    this.child.stdin.end();
  }
}

const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

function statFields(pid: number): string[] | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  } catch {
    return null; // the process has ended
  }
}

// utime + stime of the processes, milliseconds (children that ended are not in the tree any more).
function cpuMs(pids: number[]): number {
  let ticks = 0;
  for (const pid of pids) {
    const f = statFields(pid);
    if (f) ticks += Number(f[11]) + Number(f[12]);
  }
  return (ticks * 1000) / CLOCK_TICKS;
}

const commOf = (pid: number) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
};

// Threads of the web process named after the threaded compositor: WebKit starts them only with
// accelerated compositing, so they show which way a side really draws.
function compositorThreads(pids: number[]): number {
  let n = 0;
  for (const pid of pids) {
    if (!commOf(pid).startsWith("WebKitWebProc")) continue;
    try {
      for (const task of readdirSync(`/proc/${pid}/task`))
        if (readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").includes("Compositor")) n++;
    } catch {
      // ended meanwhile
    }
  }
  return n;
}

// The X server this run draws on: started beside this script by scripts/with-xvfb.sh.
const xserver = descendants(process.ppid).find((pid) => commOf(pid) === "Xvfb");

async function runTask(
  page: PageInspector,
  pids: number[],
  counter: ScreenUpdates,
  task: { setup: string; frame: string },
): Promise<Figures> {
  await page.execute(`window.__paintRoot = (function () { ${task.setup} })();`);
  await sleep(1000); // drawn once and settled before the measured part
  await counter.begin();
  const xBefore = xserver ? cpuMs([xserver]) : 0;
  const before = cpuMs(pids);
  const started = performance.now();
  await page.execute(
    `const root = window.__paintRoot, duration = ${SECONDS * 1000};
     const frame = new Function("root", "elapsed", "n", ${JSON.stringify(task.frame)});
     const times = [];
     window.__paintResult = null;
     const step = (now) => {
       times.push(now);
       const elapsed = now - times[0];
       if (elapsed >= duration) {
         window.__paintResult = { times, origin: performance.timeOrigin };
         return;
       }
       frame(root, elapsed, times.length);
       requestAnimationFrame(step);
     };
     requestAnimationFrame(step);`,
  );
  await sleep(SECONDS * 1000);
  const result = await page.waitFor<{ times: number[]; origin: number }>(`return window.__paintResult`, 30_000);
  const wall = performance.now() - started;
  const cpu = cpuMs(pids) - before;
  const xcpu = xserver ? cpuMs([xserver]) - xBefore : 0;
  const updates = await counter.end();
  await page.execute(`window.__paintRoot.remove(); window.__paintRoot = null; window.__paintResult = null;`);

  const { times, origin } = result;
  const span = times[times.length - 1] - times[0];
  const intervals = times.slice(1).map((t, i) => t - times[i]);
  const from = origin + times[0];
  const to = origin + times[times.length - 1];
  const onScreen = updates.filter((t) => t >= from && t <= to).length;
  return {
    fps: ((times.length - 1) * 1000) / span,
    p95: percentile(intervals, 95),
    screen: (onScreen * 1000) / span,
    cpu: cpu / wall,
    xserver: xcpu / wall,
  };
}

async function side(
  env: Record<string, string>,
  counter: ScreenUpdates,
): Promise<{ tasks: Record<string, Figures>; compositor: number }> {
  const home = mkdtempSync(join(tmpdir(), "orvane-paint-speed-"));
  const { child: client, port, stop } = await startInspectedClient(home, { ...process.env, ...env }, "pipe");
  let stderr = "";
  client.stderr!.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const tasks: Record<string, Figures> = {};
  let compositor = 0;
  try {
    const page = await PageInspector.connect(port, 120_000);
    try {
      await page.waitFor(`return location.pathname.startsWith("/login") && !!document.querySelector("form")`, 120_000);
      if (/Unrecognized renderer/.test(stderr)) throw new Error(`GTK did not take the renderer asked for: ${stderr}`);
      await sleep(1000);
      const pids = descendants(client.pid!);
      compositor = compositorThreads(pids);
      for (const [name, task] of Object.entries(TASKS)) tasks[name] = await runTask(page, pids, counter, task);
    } finally {
      page.close();
    }
  } finally {
    await stop();
    await removeHome(home);
  }
  return { tasks, compositor };
}

const work = mkdtempSync(join(tmpdir(), "orvane-paint-bin-"));
const counter = ScreenUpdates.start(buildCounter(work));
const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
process.stdout.write(`paint-speed: ${ROUNDS} rounds, ${SECONDS} s a task, load average ${load()}\n`);
const names = Object.keys(SIDES);
const results: Record<string, Record<string, Figures>>[] = [];
const compositor: Record<string, number[]> = Object.fromEntries(names.map((n) => [n, []]));
try {
  for (let r = 0; r < ROUNDS; r++) {
    // a different side starts each round, so a busier moment falls on all alike
    const round: Record<string, Record<string, Figures>> = {};
    for (let i = 0; i < names.length; i++) {
      const name = names[(r + i) % names.length];
      const { tasks, compositor: threads } = await side(SIDES[name], counter);
      round[name] = tasks;
      compositor[name].push(threads);
    }
    results.push(round);
  }
} finally {
  counter.close();
  rmSync(work, { recursive: true, force: true });
}
process.stdout.write(
  `paint-speed: load average ${load()} at the end; compositor threads in the web process: ` +
    names.map((n) => `${n} ${compositor[n].join(",")}`).join("; ") +
    `${xserver ? "" : "; the X server was not found, its CPU time reads 0"}\n`,
);
const measures: [keyof Figures, string, number][] = [
  ["fps", "page frames/s", 1],
  ["p95", "p95 interval ms", 1],
  ["screen", "screen updates/s", 1],
  ["cpu", "client CPU % core", 100],
  ["xserver", "X server CPU % core", 100],
];
const fixed = (v: number) => v.toFixed(v < 10 ? 2 : 1);
for (const task of Object.keys(TASKS)) {
  for (const [key, label, scale] of measures) {
    const of = (side: string) => results.map((r) => r[side][task][key] * scale);
    const gl = of("GL");
    const parts = names.map((n) => `${n} ${fixed(median(of(n)))}`);
    const ratios = names
      .filter((n) => n !== "GL")
      .map((n) => {
        const per = of(n).map((v, i) => v / gl[i]);
        return `${n} / GL ${median(per).toFixed(2)} (${Math.min(...per).toFixed(2)}-${Math.max(...per).toFixed(2)})`;
      });
    process.stdout.write(
      `paint-speed: ${task.padEnd(6)} ${label.padEnd(19)} ${parts.join(", ")}; per-round ratio ${ratios.join(", ")}\n`,
    );
  }
}
