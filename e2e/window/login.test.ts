// Real window: the client started by WebKitWebDriver (automation allowed through ORVANE_AUTOMATION=1)
// with fresh storage; enter the dev server's address, sign in as the demo user, reach /app.
// Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { executable, REPO_ROOT } from "../fixtures/processes.ts";
import { Driver, type Session, removeHome } from "./webdriver.ts";

/**
 * Puts text into an input the way typing does for the page: the native value setter, then an input
 * event (the driver's own element typing answers "unsupported operation" for this window).
 */
async function typeInto(session: Session, selector: string, text: string): Promise<void> {
  const ok = await session.execute<boolean>(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     el.focus();
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [selector, text],
  );
  if (!ok) throw new Error(`no element ${selector}`);
}

test("sign in in the real window and reach /app", { timeout: 120_000 }, async () => {
  assert.ok(process.env.DISPLAY || process.env.WAYLAND_DISPLAY, "no display: run through scripts/test-window.sh");
  const server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
  const home = mkdtempSync(join(tmpdir(), "orvane-window-login-"));
  const driver = await Driver.start({
    env: { ...process.env, ORVANE_AUTOMATION: "1", XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") },
  });
  let session: Session | null = null;
  const artifacts = join(REPO_ROOT, "test-results", "window");
  try {
    session = await driver.newSession(process.env.ORVANE_CLIENT || executable("orvane-client"));
    await session.setTimeouts({ script: 30_000 });
    await session.waitFor("return location.pathname === '/login' && !!document.getElementById('loginServerBaseURI')", 30_000);

    await typeInto(session, "#loginServerBaseURI", server.url);
    await typeInto(session, "#userName", "demo");
    await typeInto(session, "#password", "orvane-demo");
    await session.execute("document.querySelector('form button[type=submit]').click()");

    const path = await session.waitFor<string>("return location.pathname.startsWith('/app') && location.pathname", 30_000);
    assert.match(path, /^\/app/);
    const stored = await session.evaluate<{ server: string | null; signedIn: boolean }>(
      "return { server: localStorage.getItem('orvane.desktop.server_base_uri'), signedIn: !!localStorage.getItem('orvane.web.auth') }",
    );
    assert.deepEqual(stored, { server: server.url, signedIn: true });
    assert.equal(await session.evaluate("return window.orvaneHost.App.GetServerBaseURI()"), server.url);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, "login-app.png"), await session.screenshot());
  } catch (err) {
    mkdirSync(artifacts, { recursive: true });
    if (session) {
      const shot = await session.screenshot().catch(() => null);
      if (shot) writeFileSync(join(artifacts, "login-failure.png"), shot);
    }
    writeFileSync(join(artifacts, "login-driver.txt"), driver.log());
    throw err;
  } finally {
    if (session) await session.close().catch(() => undefined);
    await driver.stop();
    await server.close();
    await removeHome(home);
  }
});
