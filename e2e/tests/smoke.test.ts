import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser } from "../fixtures/bench.ts";

after(closeBrowser);

benchTest("the console boots and sends a first start to the login page", async ({ page, consoleURL, pageErrors }) => {
  await page.goto(consoleURL + "/");
  await page.waitForURL((url) => url.pathname === "/login", { timeout: 15_000 });
  assert.equal(new URL(page.url()).origin, consoleURL);
  // the page rendered something of its own inside the root element
  await page.waitForFunction(() => (document.getElementById("root")?.childElementCount ?? 0) > 0, undefined, { timeout: 10_000 });
  assert.deepEqual(pageErrors, []);
});

benchTest("the host forwards /api/ to the configured dev server", async ({ page, consoleURL, serverURL }) => {
  await page.goto(consoleURL + "/");
  // configure the server through the host bridge the console uses, then call through the forwarding
  const setup = await page.evaluate(async (server) => {
    await (window as any).orvaneHost.App.SetServerBaseURI(server);
    const res = await fetch("/api/v1/setup", { headers: { Accept: "application/json" } });
    return { status: res.status, body: await res.json() };
  }, serverURL);
  assert.equal(setup.status, 200);
  assert.equal(setup.body.code, 1);
  assert.equal(setup.body.payload.completed, true);
});
