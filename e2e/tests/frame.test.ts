// The application frame: its two views, navigation between them, the menu per user, sign-out, and the
// client-update notice offered from a loopback release server.
import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser, presetServerAddress, presetSignIn, type Bench } from "../fixtures/bench.ts";
import { openConsole } from "../fixtures/console-navigation.ts";

after(closeBrowser);

const menuLabels = (bench: Bench) => bench.page.locator("nav a").allInnerTexts();
// The active item is marked after the route's render, a moment after the address changes: wait for it.
const activeItem = async (bench: Bench, expected: string) => {
  const active = bench.page.locator("nav a[aria-current=page]", { hasText: expected });
  await active.waitFor({ timeout: 5000 }).catch(() => {});
  return bench.page.locator("nav a[aria-current=page]").innerText();
};

benchTest("the workspace and settings views and the ways between them", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await openConsole(page, bench.consoleURL, "/app");

  // Entering at /app shows the workspace view: user menu, no settings menu.
  const userMenu = page.getByRole("button", { name: "demo" });
  await userMenu.waitFor();
  assert.equal(await page.locator("nav").count(), 0);

  await userMenu.click();
  await page.getByRole("menuitem", { name: "设置" }).click();
  await page.waitForURL((url) => url.pathname === "/app");
  assert.equal(await activeItem(bench, "用量统计"), "用量统计");

  // Following a menu link keeps the settings view and opens that page.
  await page.getByRole("link", { name: "密钥" }).click();
  await page.waitForURL((url) => url.pathname === "/app/secrets");
  assert.equal(await activeItem(bench, "密钥"), "密钥");
  await page.getByRole("button", { name: "新建密钥" }).first().waitFor();

  await page.getByRole("button", { name: "返回会话" }).click();
  await page.waitForURL((url) => url.pathname === "/app/sessions");
  await userMenu.waitFor();
  assert.equal(await page.locator("nav").count(), 0);
  // The switch replaced the history entry: Back does not return to the settings page.
  await page.goBack();
  assert.notEqual(new URL(page.url()).pathname, "/app/secrets");

  // Sign-out from the user menu returns to the login page and forgets the sign-in.
  await page.getByRole("button", { name: "demo" }).click();
  await page.getByRole("menuitem", { name: "退出登录" }).click();
  await page.waitForURL((url) => url.pathname === "/login");
  assert.equal(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), null);
  assert.equal(await page.inputValue("#userName"), "demo", "the last user name stays");
});

benchTest("the menu follows the user's flags; sign-out from the settings view", async (bench) => {
  const { page } = bench;
  await bench.control("users", { user_name: "plain", password: "plain-password-1", advanced_enabled: false });
  await presetSignIn(bench, "plain", "plain-password-1");
  await openConsole(page, bench.consoleURL, "/app");
  await page.getByRole("button", { name: "plain" }).click();
  await page.getByRole("menuitem", { name: "设置" }).click();
  await page.locator("nav a").first().waitFor();
  assert.deepEqual(await menuLabels(bench), ["用量统计", "工作区文件", "审批", "我的连接", "密钥", "账号"]);

  await page.getByRole("button", { name: "退出登录" }).click();
  await page.waitForURL((url) => url.pathname === "/login");
});

benchTest(
  "while the server needs setup, a plain user sees only the setup notice; a server without administrator sends the login to setup",
  async (bench) => {
    const { page } = bench;
    await presetServerAddress(bench);
    await openConsole(page, bench.consoleURL, "/login");
    await page.fill("#loginServerBaseURI", bench.serverURL);
    await page.fill("#userName", "someone");
    await page.fill("#password", "some-password");
    await page.click("button[type=submit]");
    await page.waitForURL((url) => url.pathname === "/setup");
    assert.equal(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), null, "nobody signed in");

    // An administrator exists now, setup is still unfinished.
    const created = await fetch(`${bench.serverURL}/api/v1/setup/admin`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ user_name: "root", password: "root-password-1" }),
    });
    assert.equal(created.status, 200);
    await bench.control("users", { user_name: "plain", password: "plain-password-1" });
    await presetSignIn(bench, "plain", "plain-password-1");
    await openConsole(page, bench.consoleURL, "/app");
    await page.getByRole("button", { name: "plain" }).click();
    await page.getByRole("menuitem", { name: "设置" }).click();
    await page.getByText("需要完成初始化").waitFor();
    await page.getByText("请联系管理员完成模型配置后再使用系统。").waitFor();
    assert.equal(new URL(page.url()).pathname, "/app");
  },
  { server: { fresh: true } },
);

benchTest(
  "a newer release on the release server is offered; a refused start shows the host's message",
  async (bench) => {
    const { page } = bench;
    await presetSignIn(bench);
    await openConsole(page, bench.consoleURL, "/app");
    await page.getByRole("button", { name: "demo" }).waitFor();
    await page.waitForTimeout(1000);
    assert.equal(await page.locator("[data-testid=client-update-notice]").count(), 0, "no release, no notice");

    // Published while the console runs: switching views remounts the footer, which checks again.
    await bench.control("releases/publish", { version: "0.0.3" });
    await page.getByRole("button", { name: "demo" }).click();
    await page.getByRole("menuitem", { name: "设置" }).click();
    const notice = page.getByRole("button", { name: "新版本 v0.0.3 可用" });
    await notice.waitFor();
    await notice.click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("当前版本 v0.0.2，新版本 v0.0.3 已发布。是否立即升级？").waitFor();

    // The loopback host refuses to install (only the window may replace itself): its message shows.
    await dialog.getByRole("button", { name: "立即升级" }).click();
    await dialog.getByRole("alert").waitFor();
    assert.match(await dialog.getByRole("alert").innerText(), /只能在桌面客户端窗口中进行/);
    assert.equal(await dialog.getByRole("button", { name: "立即升级" }).isEnabled(), true);
    await dialog.getByRole("button", { name: "取消" }).click();
    await dialog.waitFor({ state: "detached" });
  },
  { onReleasePort: true },
);
