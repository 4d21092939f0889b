// The first-run setup wizard against a fresh dev server: every step with its bad input, a runtime
// installation that fails halfway and is retried after leaving the page, the finish, and the new
// administrator signing in. Screenshots of every step in both languages and colour modes.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openConsole } from "../fixtures/console-navigation.ts";
import { shootAllVariants } from "../fixtures/screenshots.ts";

const dataDir = mkdtempSync(join(tmpdir(), "orvane-e2e-setup-"));
after(async () => {
  await closeBrowser();
  rmSync(dataDir, { recursive: true, force: true });
});

const ADMIN = "first.admin";
const ADMIN_PASSWORD = "Setup-pass-42";
const card = (page: Page, step: string) => page.locator(`section[data-step=${step}]`);
const cardState = (page: Page, step: string) => card(page, step).getAttribute("data-state");
const waitCurrent = (page: Page, step: string, timeout = 15_000) => card(page, step).and(page.locator("[data-state=current]")).waitFor({ timeout });
const screens = process.env.ORVANE_E2E_SCREENS !== "0";

async function shoot(bench: Bench, name: string) {
  if (screens) await shootAllVariants(bench.page, `setup-${name}`);
}

benchTest(
  "a fresh server is set up through the wizard and its administrator signs in",
  async (bench) => {
    const { page } = bench;
    await bench.control("setup/runtime", { step_ms: 60, fail_stage: "verify" });

    // The login page sends the first visitor of a server without administrator to the wizard.
    await openConsole(page, bench.consoleURL, "/login");
    await page.fill("#loginServerBaseURI", bench.serverURL);
    await page.fill("#userName", "anyone");
    await page.fill("#password", "anything");
    await page.click("button[type=submit]");
    await page.waitForURL((url) => url.pathname === "/setup");
    await waitCurrent(page, "rootDir");
    assert.equal(await page.inputValue("#setup-root-dir"), join(dataDir, "workspace"), "the server's proposal fills the field");
    assert.equal(await page.evaluate(() => document.activeElement?.id), "setup-root-dir");
    await shoot(bench, "0-root-dir");

    // Data directory: empty, relative, "..", then a good one.
    await page.fill("#setup-root-dir", "   ");
    await page.getByRole("button", { name: "保存并继续" }).click();
    await page.getByText("请输入数据目录。").waitFor();
    for (const [path, message] of [
      ["relative/data", "root_dir must be an absolute path"],
      [`${dataDir}/a/../b`, 'root_dir must not contain ".."'],
    ]) {
      await page.fill("#setup-root-dir", path);
      await page.getByRole("button", { name: "保存并继续" }).click();
      await page.locator("[data-testid=setup-root-dir-error-alert]", { hasText: message }).waitFor();
      assert.equal(await cardState(page, "rootDir"), "current");
    }
    await page.fill("#setup-root-dir", `  ${dataDir}/root  `);
    await page.getByRole("button", { name: "保存并继续" }).click();
    await waitCurrent(page, "admin");
    assert.match((await card(page, "rootDir").innerText()).replace(/\s+/g, " "), new RegExp(`数据目录已设置为 ${dataDir}/root`));
    await shoot(bench, "1-admin");

    // Administrator: markup in the name, a short password, a mismatch; nothing is sent.
    const submitAdmin = () => page.getByRole("button", { name: "创建管理员" }).click();
    const adminCases: [string, string, string, string][] = [
      ["<b>boss</b>", ADMIN_PASSWORD, ADMIN_PASSWORD, "登录名必须以字母开头"],
      [ADMIN, "12345", "12345", "密码至少需要 6 个字符。"],
      [ADMIN, ADMIN_PASSWORD, `${ADMIN_PASSWORD}x`, "两次输入的密码不一致。"],
    ];
    for (const [name, password, confirmation, message] of adminCases) {
      await page.fill("#setup-admin-user-name", name);
      await page.fill("#setup-admin-password", password);
      await page.fill("#setup-admin-password-confirmation", confirmation);
      await submitAdmin();
      await page.locator("[data-testid=setup-admin-error]", { hasText: message }).waitFor();
    }
    assert.equal((await bench.server.users.list()).length, 0, "no account was created");
    await page.fill("#setup-admin-password", ADMIN_PASSWORD);
    await page.fill("#setup-admin-password-confirmation", ADMIN_PASSWORD);
    assert.equal(await page.getAttribute("[data-testid=password-strength]", "data-value"), "100");
    await submitAdmin();
    await waitCurrent(page, "model");
    assert.equal(await page.inputValue("#setup-admin-password").catch(() => ""), "", "the password fields are emptied");
    assert.ok(await page.evaluate(() => localStorage.getItem("orvane.web.auth")), "the administrator is signed in");
    await shoot(bench, "2-model");

    // Model: a provider that cannot be reached fails the test and saves nothing; the echo provider passes.
    await page.selectOption("#setup-model-provider-type", "openai_compatible");
    await page.fill("#setup-model-real-name", "gpt-test");
    await page.fill("#setup-model-base-url", "http://127.0.0.1:9/v1");
    await page.fill("#setup-model-timeout", "2");
    await page.getByRole("button", { name: "测试并保存" }).click();
    await page.locator("[data-testid=setup-model-error]", { hasText: "model test failed" }).waitFor();
    assert.equal(await cardState(page, "model"), "current");
    await page.selectOption("#setup-model-provider-type", "devserver_echo");
    await page.fill("#setup-model-real-name", "echo-1");
    await page.fill("#setup-model-api-key", "sk-never-shown-again");
    await page.getByRole("button", { name: "测试并保存" }).click();
    await waitCurrent(page, "runtime");
    assert.match(await card(page, "model").innerText(), /已配置模型 primary。/);
    await shoot(bench, "3-runtime");

    // Runtime assets: the server's progress, an injected failure halfway, retry after leaving the page.
    // slow enough for the screenshots of the running installation
    await bench.control("setup/runtime", { step_ms: screens ? 600 : 60 });
    await page.getByRole("button", { name: "下载并安装" }).click();
    await page.locator("[data-testid=setup-runtime-progress]").waitFor();
    assert.ok(await page.getByRole("button", { name: "正在下载并安装" }).isDisabled());
    await shoot(bench, "3-runtime-installing");
    await bench.control("setup/runtime", { step_ms: 60 });
    const retry = page.getByRole("button", { name: "重试安装" });
    await retry.waitFor({ timeout: 15_000 });
    await card(page, "runtime").getByRole("alert").filter({ hasText: "stage verify failed" }).waitFor();
    await shoot(bench, "3-runtime-failed");
    await retry.click();
    await page.locator("[data-testid=setup-runtime-progress]").waitFor();
    // leave the page (a new document), then come back: the installation went on on the server
    await page.goto(`${bench.consoleURL}/`);
    await page.waitForURL((url) => url.pathname.startsWith("/app") || url.pathname === "/setup");
    if (new URL(page.url()).pathname !== "/setup") await navigateInPage(page, "/setup");
    await page.waitForURL((url) => url.pathname === "/setup");
    await waitCurrent(page, "components", 20_000);
    assert.match(await card(page, "runtime").innerText(), /运行时资源 .+ 已就绪。/);
    const runs = (await bench.control("setup/runtime", {})).runs as Record<string, number>;
    assert.ok(Object.values(runs).every((n) => n === 1), `no stage ran twice: ${JSON.stringify(runs)}`);
    await shoot(bench, "4-components");

    // Runtime components: three required ones are missing and installable.
    assert.equal(await card(page, "components").locator("li[data-capability]").count(), 3);
    await page.getByRole("button", { name: "安装缺失组件" }).click();
    await waitCurrent(page, "finish", 15_000);
    await shoot(bench, "5-finish");

    await page.getByRole("button", { name: "完成并进入控制台" }).click();
    await page.waitForURL((url) => url.pathname === "/app");

    // The wizard on a server that is set up leads away.
    await navigateInPage(page, "/setup");
    await page.waitForURL((url) => url.pathname === "/app");

    // The new administrator signs out and in through the login page.
    await page.evaluate(() => {
      localStorage.removeItem("orvane.web.auth");
    });
    await page.goto(`${bench.consoleURL}/`);
    await page.waitForURL((url) => url.pathname === "/login");
    await page.fill("#userName", ADMIN);
    await page.fill("#password", ADMIN_PASSWORD);
    await page.click("button[type=submit]");
    await page.waitForURL((url) => url.pathname.startsWith("/app"));
    await page.locator("[data-testid=user-menu]", { hasText: ADMIN }).waitFor();

    // Anonymous visitors of a set-up server go to the login page.
    await page.evaluate(() => localStorage.removeItem("orvane.web.auth"));
    await navigateInPage(page, "/setup");
    await page.waitForURL((url) => url.pathname === "/login");

    // The API key the wizard sent never came back to the page.
    const stored = await page.evaluate(() => JSON.stringify(localStorage));
    assert.ok(!stored.includes("sk-never-shown-again") && !stored.includes(ADMIN_PASSWORD));
    assert.deepEqual(bench.pageErrors, []);
  },
  { server: { fresh: true, dataDir }, timeout: 240_000 },
);
