// Real window: sign in, write to the main session, watch the streamed answer arrive, and find the
// conversation again after the page is opened anew. Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { executable, REPO_ROOT } from "../fixtures/processes.ts";
import { Driver, type Session, removeHome } from "./webdriver.ts";

/** Sets a field's value the way typing does for the page: the native setter, then an input event. */
async function typeInto(session: Session, selector: string, text: string): Promise<void> {
  const ok = await session.execute<boolean>(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     el.focus();
     const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [selector, text],
  );
  if (!ok) throw new Error(`no element ${selector}`);
}

const pressEnter = (session: Session, selector: string) =>
  session.execute(
    `document.querySelector(arguments[0]).dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));`,
    [selector],
  );

const COMPOSER = "[data-slot=composer] textarea";

test("converse with the agent in the real window", { timeout: 180_000 }, async () => {
  assert.ok(process.env.DISPLAY || process.env.WAYLAND_DISPLAY, "no display: run through scripts/test-window.sh");
  const server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
  const home = mkdtempSync(join(tmpdir(), "orvane-window-session-"));
  const driver = await Driver.start({
    env: {
      ...process.env,
      ORVANE_AUTOMATION: "1",
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
    },
  });
  let session: Session | null = null;
  const artifacts = join(REPO_ROOT, "test-results", "window");
  try {
    session = await driver.newSession(process.env.ORVANE_CLIENT || executable("orvane-client"));
    await session.setTimeouts({ script: 30_000 });
    await session.waitFor(
      "return location.pathname === '/login' && !!document.getElementById('loginServerBaseURI')",
      30_000,
    );
    await typeInto(session, "#loginServerBaseURI", server.url);
    await typeInto(session, "#userName", "demo");
    await typeInto(session, "#password", "orvane-demo");
    await session.execute("document.querySelector('form button[type=submit]').click()");

    // The workspace opens the main session and writes it into the address.
    await session.waitFor(
      `return new URLSearchParams(location.search).has("sessionId") && !!document.querySelector(arguments[0])`,
      30_000,
      [COMPOSER],
    );
    await typeInto(session, COMPOSER, "hello from the real window");
    await pressEnter(session, COMPOSER);
    await session.waitFor(
      `return [...document.querySelectorAll("[data-slot=timeline-node]")].some((n) => n.textContent.includes("You said: hello from the real window"))`,
      30_000,
    );
    // The round ends: no node runs any more, the stop button has gone, and the answer is the stored one.
    await session.waitFor(
      `return !document.querySelector("[data-slot=timeline-node][data-running=true]") &&
        !document.querySelector("[data-slot=composer] button[aria-label='停止当前运行']")`,
      30_000,
    );
    const drawn = await session.evaluate<string[]>(
      `return [...document.querySelectorAll("[data-slot=timeline-node]")].map((n) => n.getAttribute("data-node-id"))`,
    );
    assert.equal(drawn.length, 2);
    assert.match(drawn[0], /^user:[0-9a-f]+$/);
    assert.match(drawn[1], /^assistant:[0-9a-f]+$/);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, "session-conversation.png"), await session.screenshot());

    // Opened anew, the page shows the same conversation from the server.
    await session.execute(`location.assign("/")`);
    await session.waitFor(
      `return [...document.querySelectorAll("[data-slot=timeline-node]")].map((n) => n.getAttribute("data-node-id")).join() === arguments[0]`,
      30_000,
      [drawn.join()],
    );
  } catch (err) {
    mkdirSync(artifacts, { recursive: true });
    if (session) {
      const shot = await session.screenshot().catch(() => null);
      if (shot) writeFileSync(join(artifacts, "session-failure.png"), shot);
    }
    writeFileSync(join(artifacts, "session-driver.txt"), driver.log());
    throw err;
  } finally {
    if (session) await session.close().catch(() => undefined);
    await driver.stop();
    await server.close();
    await removeHome(home);
  }
});
