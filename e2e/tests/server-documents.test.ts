// A document the server returns under /api/ to a navigation (a single sign-on page, say) is shown on
// the console's address but runs sandboxed: it cannot call the host bridge, send requests through the
// forwarding or read the console's storage, while its own text forms still reach the server.
import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser } from "../fixtures/bench.ts";

after(closeBrowser);

const SANDBOX = "sandbox allow-forms allow-scripts allow-popups";

benchTest("a server document under /api/ is sandboxed: no bridge, no forwarding, its text forms go through", async (bench) => {
  const { page, consoleURL } = bench;
  await page.goto(consoleURL + "/");
  await page.waitForURL((url) => url.pathname === "/login");
  await page.evaluate((server) => (window as any).orvaneHost.App.SetServerBaseURI(server), bench.serverURL);
  await page.evaluate(() => localStorage.setItem("server-documents-probe", "console"));

  const opened = await page.goto(`${consoleURL}/api/v1/testing/server-document`);
  assert.equal(opened?.status(), 200);
  assert.equal(opened?.headers()["content-security-policy"], SANDBOX);
  assert.equal(new URL(page.url()).origin, consoleURL, "the document is shown on the console's address");

  // (a string, so that the test's compiler adds no helpers the page lacks)
  const probe = await page.evaluate(`(async () => {
    const attempt = (url, init) =>
      fetch(url, init).then(async (r) => "answered " + r.status + ": " + (await r.text()), (e) => "failed: " + e);
    let storage;
    try {
      storage = "readable: " + localStorage.getItem("server-documents-probe");
    } catch (e) {
      storage = "blocked: " + e.name;
    }
    return {
      origin: self.origin,
      bridgeScript: typeof window.orvaneHost,
      storage,
      bridge: await attempt("/__orvane/bridge", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ method: "GetServerBaseURI", args: [] }),
      }),
      api: await attempt("/api/v1/testing/server-document/echo", {
        method: "POST",
        headers: { "Content-Type": "text/plain" },
        body: "sent by fetch",
      }),
    };
  })()`) as { origin: string; bridgeScript: string; storage: string; bridge: string; api: string };
  assert.equal(probe.origin, "null", "the document runs in an opaque origin");
  assert.equal(probe.bridgeScript, "undefined");
  assert.match(probe.storage, /^blocked/, "the console's storage is out of reach");
  assert.match(probe.bridge, /^failed/, "the bridge endpoint is refused");
  assert.match(probe.api, /^failed/, "the forwarding is refused");

  // Its own forms: text and url-encoded ones reach the server, one that may hold files does not.
  for (const [id, type] of [
    ["text-form", "text/plain"],
    ["urlencoded-form", "application/x-www-form-urlencoded"],
  ]) {
    if (page.url() !== `${consoleURL}/api/v1/testing/server-document`) await page.goto(`${consoleURL}/api/v1/testing/server-document`);
    const [answer] = await Promise.all([page.waitForNavigation(), page.click(`#${id} button`)]);
    assert.equal(answer?.status(), 200, id);
    assert.equal(answer?.headers()["content-security-policy"], SANDBOX, id);
    const echo = JSON.parse(await page.locator("#echo").innerText());
    assert.equal(echo.content_type.split(";")[0], type, id);
    assert.match(echo.body, new RegExp(`form=${id}`), id);
  }
  await page.goto(`${consoleURL}/api/v1/testing/server-document`);
  const [refused] = await Promise.all([page.waitForNavigation(), page.click("#multipart-form button")]);
  assert.equal(refused?.status(), 403);

  const { received } = await bench.control("server-documents");
  assert.deepEqual(
    received.map((r: { content_type: string }) => r.content_type.split(";")[0]),
    ["text/plain", "application/x-www-form-urlencoded"],
    "only the two text forms reached the server",
  );

  // Back on a console page, the console's storage and bridge are its own again.
  await page.goto(consoleURL + "/");
  await page.waitForURL((url) => url.pathname === "/login");
  assert.equal(await page.evaluate(() => localStorage.getItem("server-documents-probe")), "console");
  assert.equal(await page.evaluate(() => (window as any).orvaneHost.App.GetServerBaseURI()), bench.serverURL);
});
