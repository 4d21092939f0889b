// Real window: desktop notices. On a private session bus a stand-in notification daemon records what
// the client sends. Signed in, with the window not focused, the agent asks for approval in the main
// session while the user looks at another one: one notification arrives, and its click brings the
// window forward on the main session. Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { REPO_ROOT } from "../fixtures/processes.ts";
import { ClientWindow, signInOnLoginPage } from "./client-window.ts";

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

// To do: this cannot pass while the window is driven through WebKitWebDriver. A web view made with
// "is-controlled-by-automation" in a context that allows automation does not use the window's network
// session: WebKit gives it its own ephemeral one (webkit_web_context_get_network_session_for_automation),
// and WebKit's web process never grants notifications in an ephemeral session: Notification.permission
// reads "default" whatever the initial permissions say, and Notification.requestPermission() answers
// "denied" inside the web process, so no "permission-request" reaches the window, gesture or not.
// Outside automation the same set-up (the console scheme registered secure, the console origin granted
// from "initialize-notification-permissions") makes the page read "granted" at once. Running this case
// needs a way to drive the window without an automation session (or a WebKit that keeps the given
// network session for automation).
test(
  "a request while the window is not focused becomes a desktop notification",
  {
    timeout: 240_000,
    todo: "an automation session is ephemeral and WebKit grants no notifications there (see above)",
  },
  async () => {
    const bus = await startSessionBus();
    const window = await ClientWindow.prepare({ name: "notify", env: { DBUS_SESSION_BUS_ADDRESS: bus.address } }).catch(
      (err) => {
        bus.process.kill("SIGTERM");
        throw err;
      },
    );
    const daemon = startDaemon(window.env);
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
    try {
      await until("the notification daemon", daemon.ready, 15_000);
      const session = await window.open();
      await signInOnLoginPage(session, server.url);
      const mainId = await session.waitFor<string>(
        `return !!document.querySelector("[data-slot=composer] textarea") && new URLSearchParams(location.search).get("sessionId")`,
        30_000,
      );

      // The workspace asks for the permission on the user's first click (WebKit wants a gesture), and
      // the window grants it to the console.
      const win = await until("the client's window", clientWindow);
      execFileSync("xdotool", ["mousemove", "--window", String(win), "700", "300", "click", "1"], { timeout: 10_000 });
      await session.waitFor("return Notification.permission === 'granted'", 15_000).catch(async (e: unknown) => {
        const seen = await session.evaluate("return [Notification.permission, location.origin]");
        throw new Error(`permission and origin: ${JSON.stringify(seen)}: ${String(e)}`);
      });

      // The user opens another session, then leaves the window.
      const sub = (await control("sessions/sub", { name: "Other work" })) as { id: string };
      await session.execute(
        `const idx = (history.state?.idx ?? 0) + 1;
       history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", "/app/sessions?sessionId=" + arguments[0]);
       dispatchEvent(new PopStateEvent("popstate", { state: history.state }));`,
        [sub.id],
      );
      await session.waitFor(`return new URLSearchParams(location.search).get("sessionId") === arguments[0]`, 30_000, [
        sub.id,
      ]);
      execFileSync("xdotool", ["windowfocus", "--sync", rootWindow()], { timeout: 10_000 });
      await session.waitFor("return !document.hasFocus()", 15_000);
      assert.deepEqual(daemon.received(), [], "nothing is notified before the agent asks");

      // Back in the main session the agent asks for approval; the notice names the session.
      await session.execute(
        `const idx = (history.state?.idx ?? 0) + 1;
       history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", "/app/sessions?sessionId=" + arguments[0]);
       dispatchEvent(new PopStateEvent("popstate", { state: history.state }));`,
        [mainId],
      );
      await session.waitFor(`return new URLSearchParams(location.search).get("sessionId") === arguments[0]`, 30_000, [
        mainId,
      ]);
      await session.waitFor(
        `return !!document.querySelector("[data-slot=composer] textarea") && !document.hasFocus()`,
        30_000,
      );
      await control("sessions/request", { kind: "approval" });
      const [notice] = await until(
        "the approval notification",
        () => daemon.received().length > 0 && daemon.received(),
      );
      assert.match(notice.summary, /智能体请求你的审批$/);
      assert.equal(notice.body, "点击打开该会话。");
      assert.ok(notice.actions.includes("default"), `a default action: ${JSON.stringify(notice.actions)}`);
      assert.equal(notice.desktop_entry, APP_ID);

      // The user goes to the other session again, then clicks the notice: the window comes forward on
      // the session that asked.
      await session.execute(
        `const idx = (history.state?.idx ?? 0) + 1;
       history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", "/app/sessions?sessionId=" + arguments[0]);
       dispatchEvent(new PopStateEvent("popstate", { state: history.state }));`,
        [sub.id],
      );
      await session.waitFor(`return new URLSearchParams(location.search).get("sessionId") === arguments[0]`, 30_000, [
        sub.id,
      ]);
      daemon.click(notice.id);
      await until("the window to come forward", () => focusedWindow() === win, 15_000);
      await session.waitFor(`return new URLSearchParams(location.search).get("sessionId") === arguments[0]`, 30_000, [
        mainId,
      ]);
      await window.screenshot("notification-opened.png");
      assert.equal(daemon.received().length, 1, "one notification for one request");
    } catch (err) {
      await window.keepFailure("notification");
      throw err;
    } finally {
      await window.close();
      await server.close();
      daemon.process.kill("SIGTERM");
      bus.process.kill("SIGTERM");
    }
  },
);
