// The dev server's single sign-on walk through the host's /api/ forwarding: the start address shows
// the server's own sign-in page on the console origin, and a sign-in sends the window back to the
// requested console path with an enterprise_auth fragment that carries a working token reply.
import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser, DEMO_PASSWORD, DEMO_USER } from "../fixtures/bench.ts";

after(closeBrowser);

benchTest("single sign-on through the forwarding returns to the console path with a token", async (bench) => {
  const { page, consoleURL } = bench;
  await page.goto(consoleURL + "/");
  await page.waitForURL((url) => url.pathname === "/login");
  // the host forwards to the server the user chose (as the login page's save does)
  await page.evaluate((server) => (window as any).orvaneHost.App.SetServerBaseURI(server), bench.serverURL);

  const redirect = `/login?destination=${encodeURIComponent("/app/secrets")}`;
  await page.goto(`${consoleURL}/api/v1/auth/enterprise/corp-sso/start?channel_type=web&terminal_id=t1&redirect=${encodeURIComponent(redirect)}`);
  assert.equal(new URL(page.url()).origin, consoleURL, "the sign-in page is served through the console origin");

  await page.fill("#sso-username", DEMO_USER);
  await page.fill("#sso-password", "wrong");
  await page.click("#sso-submit");
  await page.locator("[role=alert]").waitFor();
  assert.match(await page.locator("[role=alert]").innerText(), /Invalid user name or password/);

  await page.fill("#sso-username", DEMO_USER);
  await page.fill("#sso-password", DEMO_PASSWORD);
  await page.click("#sso-submit");
  await page.waitForURL((url) => url.pathname === "/login" && url.hash.includes("enterprise_auth="), { timeout: 20_000 });
  const back = new URL(page.url());
  assert.equal(back.origin + back.pathname + back.search, `${consoleURL}${redirect}`);
  const reply = JSON.parse(Buffer.from(new URLSearchParams(back.hash.slice(1)).get("enterprise_auth")!, "base64url").toString("utf8"));
  const me = await fetch(`${bench.serverURL}/api/v1/me/state`, { headers: { Authorization: `Bearer ${reply.access_token}` } }).then((r) => r.json());
  assert.equal(me.payload.user_name, DEMO_USER);
});
