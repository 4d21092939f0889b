import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser, presetSignIn } from "../fixtures/bench.ts";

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

benchTest("a stored sign-in and server address send / to /app", async (bench) => {
  await presetSignIn(bench);
  await bench.page.goto(bench.consoleURL + "/");
  await bench.page.waitForURL((url) => url.pathname.startsWith("/app"), { timeout: 15_000 });
  // the host now forwards to the stored server: a signed-in call through the forwarding works
  const me = await bench.page.evaluate(async () => {
    const auth = JSON.parse(localStorage.getItem("orvane.web.auth")!);
    const res = await fetch("/api/v1/me/state", { headers: { Authorization: `Bearer ${auth.accessToken}` } });
    return (await res.json()).payload.user_name;
  });
  assert.equal(me, "demo");
});

benchTest("the page opens the channel socket straight to the dev server", async (bench) => {
  const { accessToken } = await presetSignIn(bench);
  await bench.page.goto(bench.consoleURL + "/");
  const reply = await bench.page.evaluate(
    ([url, token]) =>
      new Promise<string>((resolve) => {
        const ws = new WebSocket(url);
        ws.onopen = () => ws.send(JSON.stringify({ type: "client.auth", v: 1, msg_id: "m1", ts: Date.now(), payload: { token, session_id: "s1", terminal_id: "t", channel_type: "web" } }));
        ws.onmessage = (e) => {
          resolve(JSON.parse(e.data).type);
          ws.close();
        };
        ws.onerror = () => resolve("socket error");
      }),
    [bench.serverURL.replace("http:", "ws:") + "/api/ws/channel", accessToken],
  );
  assert.equal(reply, "client.auth_ack");
});
