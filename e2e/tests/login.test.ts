// Signing in through the login page: first start, server address checks, wrong password, the
// sign-in destination, the interface language, and expiry while signed in.
import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser, DEMO_PASSWORD, DEMO_USER, presetServerAddress, presetSignIn, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openConsole } from "../fixtures/console-navigation.ts";

after(closeBrowser);

const alertText = (bench: Bench) => bench.page.locator("[data-testid=login-error]").innerText();

async function fillAndSubmit(bench: Bench, server: string, user: string, password: string) {
  await bench.page.fill("#loginServerBaseURI", server);
  await bench.page.fill("#userName", user);
  await bench.page.fill("#password", password);
  await bench.page.click("button[type=submit]");
}

benchTest("first start: no server configured, bad input is refused, then sign-in lands on the destination", async (bench) => {
  const { page } = bench;
  await openConsole(page, bench.consoleURL, "/login");
  assert.equal(await page.inputValue("#loginServerBaseURI"), "");
  assert.equal(await page.getAttribute("html", "lang"), "zh-CN");

  // Each bad input shows its message and leaves nothing stored.
  const cases: [string, string, string][] = [
    ["   ", DEMO_PASSWORD, "请输入服务器 Base URI"],
    ["ftp://127.0.0.1:1", DEMO_PASSWORD, "服务器 Base URI 必须是有效的 HTTP 或 HTTPS 地址"],
  ];
  for (const [server, password, message] of cases) {
    await fillAndSubmit(bench, server, DEMO_USER, password);
    assert.equal(await alertText(bench), message);
    assert.equal(await page.evaluate(() => localStorage.getItem("orvane.desktop.server_base_uri")), null);
  }

  // A wrong password shows the server's message; the typed values stay.
  await fillAndSubmit(bench, `${bench.serverURL}/`, DEMO_USER, "wrong-password");
  await page.locator("[data-testid=login-error]").waitFor();
  assert.match(await alertText(bench), /Invalid user name or password/);
  assert.equal(await page.inputValue("#loginServerBaseURI"), bench.serverURL, "the saved address is shown normalised");
  assert.equal(await page.inputValue("#userName"), DEMO_USER);
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), null);

  // Opening the login page with a destination and signing in lands there, in the settings view.
  await navigateInPage(page, `/login?destination=${encodeURIComponent("/app/secrets")}`);
  assert.equal(await page.inputValue("#loginServerBaseURI"), bench.serverURL, "the server address was kept");
  assert.deepEqual(
    await page.locator("#loginServerBaseURIHistory option").evaluateAll((options) => options.map((o) => (o as HTMLOptionElement).value)),
    [bench.serverURL],
  );
  await page.fill("#password", DEMO_PASSWORD);
  await page.click("button[type=submit]");
  await page.waitForURL((url) => url.pathname === "/app/secrets");
  const active = page.locator("nav a[aria-current=page]");
  assert.equal(await active.innerText(), "密钥");
  assert.deepEqual(bench.pageErrors.filter((e) => !/status of 401/.test(e)), []);
});

benchTest("an unreachable or failing server shows its message at the form", async (bench) => {
  const { page } = bench;
  await openConsole(page, bench.consoleURL, "/login");
  // Nobody listens on this loopback port: the host's forwarding answers 502.
  await fillAndSubmit(bench, "http://127.0.0.1:9", DEMO_USER, DEMO_PASSWORD);
  await page.locator("[data-testid=login-error]").waitFor();
  assert.equal(await alertText(bench), "服务暂时不可用，请稍后重试。");

  const faults: [Record<string, unknown>, string][] = [
    // A failing status whose body is an envelope shows the envelope's message.
    [{ kind: "5xx", status: 500, path: "/setup" }, "server failure (injected)"],
    [{ kind: "non-json", path: "/setup" }, "服务器响应异常，请稍后重试。"],
    // A refusal inside HTTP 200 shows the envelope's message too.
    [{ kind: "envelope", path: "/auth/token", code: 40105, message: "account locked (injected)" }, "account locked (injected)"],
  ];
  for (const [fault, message] of faults) {
    await bench.control("faults", fault);
    await fillAndSubmit(bench, bench.serverURL, DEMO_USER, DEMO_PASSWORD);
    await page.waitForFunction(
      (text) => document.querySelector("[data-testid=login-error]")?.textContent === text,
      message,
    );
  }
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), null);
  assert.equal(new URL(page.url()).pathname, "/login");
});

benchTest("replies carrying their data under data or result sign in like payload replies", async (bench) => {
  const { page } = bench;
  await openConsole(page, bench.consoleURL, "/login");
  await bench.control("faults", { kind: "result-envelope", path: "/setup" });
  await bench.control("faults", { kind: "data-envelope", path: "/auth/token" });
  await fillAndSubmit(bench, bench.serverURL, DEMO_USER, DEMO_PASSWORD);
  await page.waitForURL((url) => url.pathname === "/app");
  await page.getByRole("button", { name: DEMO_USER }).waitFor();
  assert.deepEqual((await bench.control("state")).faults, [], "both reshaped replies were used");
});

benchTest("single sign-on comes back to the console and continues to the destination", async (bench) => {
  const { page } = bench;
  await presetServerAddress(bench);
  await openConsole(page, bench.consoleURL, "/login");
  await navigateInPage(page, `/login?destination=${encodeURIComponent("/app/secrets")}`);
  // The directory provider offers an account source; the redirect provider a button.
  await page.locator("#loginProvider option[value=corp-ldap]").waitFor({ state: "attached" });
  assert.deepEqual(await page.locator("#loginProvider option").allInnerTexts(), ["本地账号", "Corporate directory"]);
  await page.getByRole("button", { name: "Company single sign-on" }).click();
  // The provider's own sign-in page (served by the dev server).
  await page.locator("input[type=password]").waitFor();
  await page.fill("input[name=username], input[name=user_name]", DEMO_USER);
  await page.fill("input[type=password]", DEMO_PASSWORD);
  await page.click("button[type=submit], input[type=submit]");
  await page.waitForURL((url) => url.pathname === "/app/secrets");
  assert.equal(new URL(page.url()).hash, "", "the sign-in result does not stay in the address");
  assert.equal(await page.locator("nav a[aria-current=page]").innerText(), "密钥");
});

benchTest("a directory account signs in through its provider; changing the address hides the providers", async (bench) => {
  const { page } = bench;
  await presetServerAddress(bench);
  await openConsole(page, bench.consoleURL, "/login");
  await page.locator("#loginProvider").waitFor();
  await page.fill("#loginServerBaseURI", `${bench.serverURL}/x`);
  assert.equal(await page.locator("#loginProvider").count(), 0);
  assert.equal(await page.getByRole("button", { name: "Company single sign-on" }).count(), 0);

  // Opening the console again asks the saved server for its providers.
  await openConsole(page, bench.consoleURL, "/login");
  await page.locator("#loginProvider").waitFor();
  await page.selectOption("#loginProvider", "corp-ldap");
  await page.fill("#userName", "ldap-demo");
  await page.fill("#password", DEMO_PASSWORD);
  await page.click("button[type=submit]");
  await page.waitForURL((url) => url.pathname === "/app");
  await page.getByRole("button", { name: "ldap-demo" }).waitFor();
});

benchTest("signed in with a configured server, /login goes straight to the destination", async (bench) => {
  await presetSignIn(bench);
  await openConsole(bench.page, bench.consoleURL, "/app");
  await navigateInPage(bench.page, `/login?destination=${encodeURIComponent("/app/skills")}`);
  await bench.page.waitForURL((url) => url.pathname === "/app/skills");
});

benchTest("switching the language shows both dictionaries and carries over into the sign-in", async (bench) => {
  const { page } = bench;
  await openConsole(page, bench.consoleURL, "/login");
  await page.getByRole("button", { name: "登录并进入" }).waitFor();
  assert.equal(await page.locator("label[for=password]").innerText(), "密码");

  await page.click("[data-testid=language-menu]");
  await page.getByRole("menuitemradio", { name: /英文/ }).click();
  await page.getByRole("button", { name: "Login and enter" }).waitFor();
  assert.equal(await page.locator("label[for=password]").innerText(), "Password");
  assert.equal(await page.getAttribute("html", "lang"), "en-US");
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.console.locale:v1")), "en-US");

  // Signing in keeps English and writes it to the user's preference on the server.
  await fillAndSubmit(bench, bench.serverURL, DEMO_USER, DEMO_PASSWORD);
  await page.waitForURL((url) => url.pathname === "/app");
  await page.getByRole("button", { name: DEMO_USER }).waitFor();
  assert.equal(await page.getAttribute("html", "lang"), "en-US");
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.console.locale:v1")), null);
  const mode = await page.evaluate(async () => {
    const auth = JSON.parse(localStorage.getItem("orvane.web.auth")!);
    const res = await fetch("/api/v1/me/preferences", { headers: { Authorization: `Bearer ${auth.accessToken}` } });
    return (await res.json()).payload.response_language_mode;
  });
  assert.equal(mode, "en");

  // Switching back while signed out shows the Chinese texts again.
  await page.click("[data-testid=user-menu]");
  await page.click("[data-testid=user-menu-sign-out]");
  await page.waitForURL((url) => url.pathname === "/login");
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.console.locale:v1")), "en-US");
  await page.click("[data-testid=language-menu]");
  await page.getByRole("menuitemradio", { name: /Chinese/ }).click();
  await page.getByRole("button", { name: "登录并进入" }).waitFor();
});

benchTest(
  "expiry while signed in shows one toast and returns to the login page",
  async (bench) => {
    const { page } = bench;
    await presetSignIn(bench);
    await openConsole(page, bench.consoleURL, "/app");
    await page.getByRole("button", { name: DEMO_USER }).waitFor();
    // The server ends the sign-in; the short-lived token must be renewed before the next call, which
    // fails. Entering the console again asks for a token.
    await bench.control("revoke", { user_name: DEMO_USER });
    await navigateInPage(page, "/");
    await page.waitForURL((url) => url.pathname === "/login");
    const toast = page.locator("[data-sonner-toast]");
    await toast.first().waitFor();
    await page.waitForTimeout(500);
    assert.equal(await toast.count(), 1);
    assert.match(await toast.first().innerText(), /登录已失效，请重新登录。/);
    assert.equal(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), null);
  },
  // Tokens that always need renewal before use.
  { server: { tokenTtlSeconds: 20 } },
);
