// Real window: the client started by WebKitWebDriver (automation allowed through ORVANE_AUTOMATION=1)
// with fresh storage; enter the dev server's address, sign in as the demo user, reach /app.
// Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { openClientWindow, signInOnLoginPage } from "./client-window.ts";

test("sign in in the real window and reach /app", { timeout: 120_000 }, async () => {
  const server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
  const window = await openClientWindow({ name: "login" }).catch(async (err) => {
    await server.close();
    throw err;
  });
  const { session } = window;
  try {
    await signInOnLoginPage(session, server.url);

    const path = await session.waitFor<string>("return location.pathname.startsWith('/app') && location.pathname", 30_000);
    assert.match(path, /^\/app/);
    const stored = await session.evaluate<{ server: string | null; signedIn: boolean }>(
      "return { server: localStorage.getItem('orvane.desktop.server_base_uri'), signedIn: !!localStorage.getItem('orvane.web.auth') }",
    );
    assert.deepEqual(stored, { server: server.url, signedIn: true });
    assert.equal(await session.evaluate("return window.orvaneHost.App.GetServerBaseURI()"), server.url);
    await window.screenshot("login-app.png");
  } catch (err) {
    await window.keepFailure("login");
    throw err;
  } finally {
    await window.close();
    await server.close();
  }
});
