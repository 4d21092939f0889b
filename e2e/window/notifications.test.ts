// Real window: desktop notices. On a private session bus a stand-in notification daemon records what
// the client sends; the client runs without an automation session (see `startClient`). Signed in, with
// the window not focused, the agent asks for approval in the main session: one notification arrives;
// while the user looks at another session its click brings the window forward on the main session
// (the daemon emits ActionInvoked, GLib's freedesktop backend activates the application's action).
// Signed out, nothing is notified. Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { REPO_ROOT } from "../fixtures/processes.ts";
import { ARTIFACTS, signInOnLoginPage } from "./client-window.ts";
import { PageInspector } from "./page-inspector.ts";
import { startInspectedClient } from "./inspected-client.ts";
import { removeHome } from "./webdriver.ts";

const APP_ID = process.env.ORVANE_APP_ID ?? "com.orvane.Client";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface Received {
  id: number;
  app_name: string;
  summary: string;
  body: string;
  actions: string[];
  desktop_entry: string | null;
}

async function until<T>(what: string, probe: () => T | undefined | null | false, ms = 30_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/** A session bus of the test's own, so the real desktop's bus is never touched. */
async function startSessionBus(): Promise<{ address: string; process: ChildProcess }> {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await new Promise<string>((resolve, reject) => {
    let text = "";
    bus.stdout!.on("data", (c: Buffer) => {
      text += c.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    bus.once("exit", () => reject(new Error("dbus-daemon ended")));
  });
  return { address, process: bus };
}

/** The stand-in daemon: its "ready" line, then one JSON line per notification. */
function startDaemon(env: NodeJS.ProcessEnv) {
  const daemon = spawn(
    process.env.ORVANE_NOTIFICATION_DAEMON ||
      join(REPO_ROOT, "build", "e2e", "window", "notification-daemon", "orvane-notification-daemon"),
    [],
    {
      env,
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  const lines: string[] = [];
  let partial = "";
  daemon.stdout!.on("data", (c: Buffer) => {
    partial += c.toString();
    const parts = partial.split("\n");
    partial = parts.pop()!;
    lines.push(...parts);
  });
  return {
    process: daemon,
    ready: () => lines.includes("ready"),
    received: (): Received[] => lines.filter((l) => l.startsWith("{")).map((l) => JSON.parse(l) as Received),
    click: (id: number) => daemon.stdin!.write(`invoke ${id} default\n`),
  };
}

const focusedWindow = () => Number(execFileSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).trim());
const rootWindow = () =>
  execFileSync("xwininfo", ["-root"], { encoding: "utf8" }).match(/Window id: (0x[0-9a-f]+)/)![1];
/** The client's top-level window (the one with a WM_CLASS). */
function clientWindow(): number | null {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const m = tree.match(/^\s*(0x[0-9a-f]+) "Orvane Client": /m);
  return m ? Number(m[1]) : null;
}

/** A new history entry for `sessionId`, as the sidebar's link makes it. */
const OPEN_SESSION = `const idx = (history.state?.idx ?? 0) + 1;
  history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", "/app/sessions?sessionId=" + arguments[0]);
  dispatchEvent(new PopStateEvent("popstate", { state: history.state }));
  return true;`;
/** The workspace shows `sessionId`: in the address, and selected in the sidebar. */
const SHOWS_SESSION = `return new URLSearchParams(location.search).get("sessionId") === arguments[0] &&
  !!document.querySelector('[data-slot=session-row][data-selected][data-session-id="' + arguments[0] + '"]')`;

/**
 * The client as a user starts it: no automation session (WebKit would give the page an ephemeral
 * network session of its own, where notifications are never allowed); the page is reached through
 * WebKit's remote inspector on a loopback port.
 */
async function startClient(env: NodeJS.ProcessEnv) {
  const home = mkdtempSync(join(tmpdir(), "orvane-window-notify-"));
  const { child: client, port, stop: stopClient } = await startInspectedClient(home, env, "pipe");
  let output = "";
  client.stderr!.on("data", (c: Buffer) => {
    output = (output + c.toString()).slice(-20_000);
  });
  const stop = async () => {
    await stopClient();
    await removeHome(home);
  };
  try {
    const page = await PageInspector.connect(port, 60_000);
    return { home, page, output: () => output, stop };
  } catch (err) {
    await stop();
    throw new Error(`${String(err)}\nclient output:\n${output}`);
  }
}

test("a request while the window is not focused becomes a desktop notification", { timeout: 240_000 }, async () => {
  const bus = await startSessionBus();
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address };
  const daemon = startDaemon(env);
  const server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
  const control = async (path: string, body: unknown) => {
    const res = await fetch(`${server.url}/__control/${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    const envelope = (await res.json()) as { code: number; message: string; payload: Record<string, unknown> };
    if (envelope.code !== 1) throw new Error(`control ${path}: ${envelope.message}`);
    return envelope.payload;
  };
  let client: Awaited<ReturnType<typeof startClient>> | null = null;
  try {
    await until("the notification daemon", daemon.ready, 15_000);
    client = await startClient(env);
    const { page } = client;
    await page.waitFor("return document.readyState === 'complete' && !!window.orvaneHost", 60_000);
    // The window grants the console before the page asks.
    assert.deepEqual(await page.execute("return [Notification.permission, location.origin]"), [
      "granted",
      "orvane://console",
    ]);

    // A session besides the main one, there before the list is first loaded.
    const sub = (await control("sessions/sub", { name: "Other work" })) as { id: string };
    await signInOnLoginPage(page, server.url);
    const mainId = await page.waitFor<string>(
      `return !!document.querySelector("[data-slot=composer] textarea") && new URLSearchParams(location.search).get("sessionId")`,
      60_000,
    );

    // The user opens another session, then leaves the window.
    await page.execute(OPEN_SESSION, [sub.id]);
    await page.waitFor(SHOWS_SESSION, 30_000, [sub.id]);
    const win = await until("the client's window", clientWindow);
    execFileSync("xdotool", ["windowfocus", "--sync", rootWindow()], { timeout: 10_000 });
    assert.notEqual(focusedWindow(), win, "the window still has the focus");
    // Without a window manager (Xvfb alone) WebKit never learns that the window lost the focus:
    // document.hasFocus() stays true even with the focus elsewhere or the window unmapped. The page is
    // told what a desktop would tell it.
    await page.execute("document.hasFocus = () => false; return true;");

    // Back in the main session the agent asks for approval; the notice names the session.
    await page.execute(OPEN_SESSION, [mainId]);
    await page.waitFor(SHOWS_SESSION, 30_000, [mainId]);
    await page.waitFor(
      `return !!document.querySelector("[data-slot=composer] textarea") && !document.hasFocus()`,
      30_000,
    );
    assert.deepEqual(daemon.received(), [], "nothing is notified before the agent asks");
    await control("sessions/request", { kind: "approval" });
    const [notice] = await until("the approval notification", () => daemon.received().length > 0 && daemon.received());
    assert.match(notice.summary, /智能体请求你的审批$/);
    assert.equal(notice.body, "点击打开该会话。");
    assert.ok(notice.actions.includes("default"), `a default action: ${JSON.stringify(notice.actions)}`);
    assert.equal(notice.desktop_entry, APP_ID);

    // The user goes to the other session again, then clicks the notice: the window comes forward on
    // the session that asked.
    await page.execute(OPEN_SESSION, [sub.id]);
    await page.waitFor(SHOWS_SESSION, 30_000, [sub.id]);
    daemon.click(notice.id);
    // Without a window manager GTK gives the window the input focus itself when it is presented.
    await until("the window to come forward", () => focusedWindow() === win, 15_000);
    await page.waitFor(SHOWS_SESSION, 30_000, [mainId]);
    assert.equal(daemon.received().length, 1, `one notification for one request: ${JSON.stringify(daemon.received())}`);

    // Signed out, a question in the session the user had open reaches no page and brings no notice.
    await page.execute(OPEN_SESSION, [sub.id]);
    await page.waitFor(SHOWS_SESSION, 30_000, [sub.id]);
    await page.execute(`document.querySelector("[data-testid=user-menu]").click(); return true;`);
    await page.waitFor(
      `const item = document.querySelector("[data-testid=user-menu-sign-out]"); item?.click(); return !!item;`,
      30_000,
    );
    await page.waitFor(`return location.pathname === "/login" && !localStorage.getItem("orvane.web.auth")`, 30_000);
    await control("sessions/request", { session_id: sub.id, kind: "confirm" });
    // Nothing can be waited for here; the grace period only gives a faulty client time to send one.
    await sleep(3_000);
    assert.equal(daemon.received().length, 1, "no notice while signed out");
  } catch (err) {
    if (client) {
      mkdirSync(ARTIFACTS, { recursive: true });
      writeFileSync(join(ARTIFACTS, "notification-client.txt"), client.output());
    }
    throw err;
  } finally {
    client?.page.close();
    await client?.stop();
    await server.close();
    daemon.process.kill("SIGTERM");
    bus.process.kill("SIGTERM");
  }
});
