// One window per desktop session: on a private session bus, a second start of
// the client brings the running window forward and ends without a window of
// its own; once the first has ended, a new start opens its window again (as
// the update helper's relaunch does). Needs a display (scripts/test-window.sh).
import assert from "node:assert/strict";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { removeHome } from "./webdriver.ts";

const client = process.env.ORVANE_CLIENT ?? "";
const title = process.env.ORVANE_WINDOW_TITLE ?? "Orvane Client";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Top-level X windows named `name`, with their map state. */
function xWindows(name: string): { id: string; viewable: boolean }[] {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const out = [];
  for (const line of tree.split("\n")) {
    const m = line.match(/^\s*(0x[0-9a-f]+) "(.*)": /);
    if (!m || m[2] !== name) continue;
    const info = execFileSync("xwininfo", ["-id", m[1]], { encoding: "utf8" });
    out.push({ id: m[1], viewable: /Map State: IsViewable/.test(info) });
  }
  return out;
}

async function until(what: string, check: () => boolean, ms = 60_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
}

function exitOf(child: ChildProcess, ms: number): Promise<number | null | "still running"> {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  const exited = new Promise<number | null>((r) => child.once("exit", (code) => r(code)));
  return Promise.race([exited, sleep(ms).then(() => "still running" as const)]);
}

/** A session bus of the test's own, so the real desktop's bus is never touched. */
async function startSessionBus(): Promise<{ address: string; stop: () => void }> {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "ignore"] });
  const address = await new Promise<string>((resolve, reject) => {
    let text = "";
    bus.stdout!.on("data", (c: Buffer) => {
      text += c.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    bus.once("exit", () => reject(new Error("dbus-daemon ended")));
  });
  return { address, stop: () => bus.kill("SIGTERM") };
}

test("a second start brings the running window forward", { timeout: 180_000 }, async () => {
  assert.ok(client, "ORVANE_CLIENT is not set: run through scripts/test-window.sh");
  assert.ok(process.env.DISPLAY, "no display: run through scripts/test-window.sh");
  const bus = await startSessionBus();
  const home = mkdtempSync(join(tmpdir(), "orvane-single-"));
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
  };
  delete env.ORVANE_AUTOMATION;
  const start = () => spawn(client, [], { env, stdio: ["ignore", "ignore", "inherit"] });
  const running: ChildProcess[] = [];
  try {
    const first = start();
    running.push(first);
    await until("the first window", () => xWindows(title).some((w) => w.viewable));
    const [win] = xWindows(title);

    // Focus taken away, then given back by the second start (without a window
    // manager GTK raises and focuses the window itself).
    const focused = () => execFileSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).trim();
    const root = execFileSync("xwininfo", ["-root"], { encoding: "utf8" }).match(/Window id: (0x[0-9a-f]+)/)![1];
    execFileSync("xdotool", ["windowfocus", "--sync", root], { timeout: 10_000 });
    assert.notEqual(Number(focused()), Number(win.id));
    const second = start();
    running.push(second);
    // Stray arguments, as a desktop entry may pass, change nothing.
    const third = spawn(client, ["--stray", "/tmp/some file.txt"], { env, stdio: ["ignore", "ignore", "inherit"] });
    running.push(third);
    assert.equal(await exitOf(second, 30_000), 0, "the second start did not end");
    assert.equal(await exitOf(third, 30_000), 0, "the start with stray arguments did not end");
    await until("the window to come forward", () => Number(focused()) === Number(win.id), 15_000);
    assert.equal(xWindows(title).length, 1, "a second window was opened");
    assert.equal(first.exitCode, null, "the first instance ended");

    // After the running instance has ended, a new start is the window again.
    first.kill("SIGTERM");
    assert.equal(await exitOf(first, 20_000), 0, "the first instance did not end on SIGTERM");
    await until("the window to close", () => xWindows(title).length === 0, 15_000);
    const relaunch = start();
    running.push(relaunch);
    await until("the relaunched window", () => xWindows(title).some((w) => w.viewable));
    relaunch.kill("SIGTERM");
    assert.equal(await exitOf(relaunch, 20_000), 0, "the relaunched client did not end on SIGTERM");
  } finally {
    for (const child of running) if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    bus.stop();
    await sleep(1000);
    await removeHome(home);
  }
});
