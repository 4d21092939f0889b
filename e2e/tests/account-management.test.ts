// Account management against the dev server: appearance and interaction preferences surviving
// sign-out and following the user to another browser, the password change, the profile, and the
// personal e-mail accounts with a test send against a loopback SMTP stand-in.
import assert from "node:assert/strict";
import { createServer, type Server, type Socket } from "node:net";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, DEMO_PASSWORD, DEMO_USER, presetSignIn, serverGet, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openConsole } from "../fixtures/console-navigation.ts";
import { shootAllVariants, type ScreenLocale } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

/** From the workspace view (where /app opens) to the settings view, then to the page as a user would. */
async function toAccountPage(page: Page, hash = "") {
  const userMenu = page.locator("[data-testid=user-menu]");
  await userMenu.or(page.locator("[data-testid=sign-out]")).first().waitFor();
  if (await userMenu.isVisible()) {
    await userMenu.click();
    await page.getByRole("menuitem", { name: /^(设置|Settings)$/ }).click();
    await page.locator("[data-testid=sign-out]").waitFor();
  }
  await navigateInPage(page, `/app/account-management${hash}`);
  await page.locator("[data-testid=account-management]").waitFor();
  await page.locator("#replyDetail").waitFor();
}

async function openAccountPage(page: Page, consoleURL: string, hash = "") {
  await openConsole(page, consoleURL, "/app");
  await toAccountPage(page, hash);
}

async function signInThroughLoginPage(
  page: Page,
  consoleURL: string,
  serverURL: string,
  user: string,
  password: string,
) {
  await page.goto(`${consoleURL}/`);
  await page.waitForURL((url) => url.pathname === "/login");
  if (!(await page.inputValue("#loginServerBaseURI"))) await page.fill("#loginServerBaseURI", serverURL);
  await page.fill("#userName", user);
  await page.fill("#password", password);
  await page.click("button[type=submit]");
}

const switchByReplyLanguage = async (page: Page, locale: ScreenLocale) => {
  await page.selectOption("#responseLanguageMode", locale === "zh-CN" ? "zh" : "en");
  await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
};

const serverPreference = (bench: Bench) => serverGet(bench, "/me/preferences");

const toast = (page: Page, text: string | RegExp) =>
  page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();

benchTest("preferences survive sign-out and sign-in and follow the user to another browser", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await openAccountPage(page, bench.consoleURL);
  if (screens) await shootAllVariants(page, "account-management", switchByReplyLanguage);

  // Appearance: each choice is stored at once; the defaults remove the entry.
  const theme = () => page.evaluate(() => localStorage.getItem("orvane.console.theme"));
  const interfaceCard = page.locator("[data-testid=interface-settings]");
  await interfaceCard.getByRole("button", { name: "深色" }).click();
  await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
  await interfaceCard.getByRole("button", { name: "紧凑" }).click();
  assert.equal(await page.getAttribute("html", "data-ui-font-size"), "small");
  assert.deepEqual(JSON.parse((await theme())!), { font_size: "small", mode: "dark" });
  await interfaceCard.getByRole("button", { name: "跟随系统" }).click();
  await interfaceCard.getByRole("button", { name: "标准" }).click();
  assert.equal(await theme(), null);
  await interfaceCard.getByRole("button", { name: "深色" }).click();
  await interfaceCard.getByRole("button", { name: "宽松" }).click();
  assert.equal(await interfaceCard.getByRole("button", { name: "宽松" }).getAttribute("aria-pressed"), "true");

  // Default interaction: reply detail and workflow saved; the reply language switches the interface at once.
  await page.selectOption("#replyDetail", "detailed");
  await page.selectOption("#workflowStyle", "plan_first");
  await page.getByRole("button", { name: "保存", exact: true }).click();
  await toast(page, "偏好设置已保存");
  await page.selectOption("#responseLanguageMode", "en");
  await page.waitForFunction(() => document.documentElement.lang === "en-US");
  await page.getByText("Default interaction").waitFor();
  // saving afterwards sends the interface language as the reply language (after the switch's own save)
  await new Promise((r) => setTimeout(r, 500));
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await toast(page, "Preferences saved");
  assert.deepEqual(
    (({ response_language_mode, reply_detail, workflow_style }) => ({
      response_language_mode,
      reply_detail,
      workflow_style,
    }))(await serverPreference(bench)),
    { response_language_mode: "en", reply_detail: "detailed", workflow_style: "plan_first" },
  );

  // Sign out and in again: everything is still there.
  await page.locator("[data-testid=sign-out]").click();
  await page.waitForURL((url) => url.pathname === "/login");
  await signInThroughLoginPage(page, bench.consoleURL, bench.serverURL, DEMO_USER, DEMO_PASSWORD);
  await page.waitForURL((url) => url.pathname.startsWith("/app"));
  await toAccountPage(page);
  assert.equal(await page.inputValue("#replyDetail"), "detailed");
  assert.equal(await page.inputValue("#workflowStyle"), "plan_first");
  assert.equal(await page.getAttribute("html", "lang"), "en-US");
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains("dark")));
  assert.equal(await page.getAttribute("html", "data-ui-font-size"), "large");

  // Another browser: the server preferences follow the user; the appearance belongs to the installation.
  const other = await bench.browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const second = await other.newPage();
    await signInThroughLoginPage(second, bench.consoleURL, bench.serverURL, DEMO_USER, DEMO_PASSWORD);
    await second.waitForURL((url) => url.pathname.startsWith("/app"));
    await toAccountPage(second);
    assert.equal(await second.inputValue("#workflowStyle"), "plan_first");
    assert.equal(await second.inputValue("#replyDetail"), "detailed");
    await second.waitForFunction(() => document.documentElement.lang === "en-US");
    assert.equal(await second.getAttribute("html", "data-ui-font-size"), "medium");
  } finally {
    await other.close();
  }

  // An old address lands on the interface settings card.
  await navigateInPage(page, "/app/theme");
  await page.waitForURL((url) => url.pathname === "/app/account-management" && url.hash === "#preferences");
  await page.waitForFunction(() => Math.abs(document.getElementById("preferences")!.getBoundingClientRect().top) < 40);
  assert.deepEqual(bench.pageErrors, []);
});

benchTest("a password change: mismatch and wrong password refused, then the new password signs in", async (bench) => {
  const { page } = bench;
  await bench.control("users", { user_name: "pat", password: "pat-old-pw", nickname: "Pat" });
  await presetSignIn(bench, "pat", "pat-old-pw");
  await openAccountPage(page, bench.consoleURL);

  const fill = async (old: string, next: string, confirm: string) => {
    await page.fill("#oldPassword", old);
    await page.fill("#newPassword", next);
    await page.fill("#confirmPassword", confirm);
    await page.getByRole("button", { name: "保存新密码" }).click();
  };
  await fill("pat-old-pw", "pat-new-pw", "pat-new-px");
  await page.locator("#confirmPassword-error", { hasText: "两次输入的新密码不一致" }).waitFor();
  assert.equal(
    await page.locator("#oldPassword-error, #newPassword-error").count(),
    0,
    "the mismatch shows only under the confirmation",
  );
  await fill("wrong-pw", "pat-new-pw", "pat-new-pw");
  await toast(page, "the current password is incorrect");
  assert.equal(await page.inputValue("#newPassword"), "pat-new-pw", "the fields keep their values");
  await fill("pat-old-pw", "pat-new-pw", "pat-new-pw");
  await toast(page, "密码已修改");
  for (const id of ["#oldPassword", "#newPassword", "#confirmPassword"]) assert.equal(await page.inputValue(id), "");
  const kept = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
  assert.ok(!kept.includes("pat-new-pw") && !kept.includes("pat-old-pw"), "no password in the page's storage");

  // Profile: the new name (markup stays text) reaches the frame.
  await page.fill("#nickname", "  <b>Patricia</b>  ");
  await page.getByRole("button", { name: "保存资料" }).click();
  await toast(page, "账号资料已保存");
  // the me state is read again: the field shows the saved name as text and the frame's stored identity has it
  await page.waitForFunction(() =>
    (localStorage.getItem("orvane.web.console_identity") ?? "").includes("<b>Patricia</b>"),
  );
  assert.equal(await page.inputValue("#nickname"), "<b>Patricia</b>");
  assert.ok(await page.getByRole("button", { name: "保存资料" }).isDisabled());

  await page.locator("[data-testid=sign-out]").click();
  await page.waitForURL((url) => url.pathname === "/login");
  await signInThroughLoginPage(page, bench.consoleURL, bench.serverURL, "pat", "pat-old-pw");
  await page.locator("[data-testid=login-error]").waitFor();
  await page.fill("#password", "pat-new-pw");
  await page.click("button[type=submit]");
  await page.waitForURL((url) => url.pathname.startsWith("/app"));
});

/** A loopback SMTP stand-in: greets, or stays silent to make the test send time out. */
async function smtpStandIn(greet: boolean): Promise<{ port: number; close(): void }> {
  const sockets = new Set<Socket>();
  const server: Server = createServer((socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => {});
    socket.on("data", (data) => {
      if (/QUIT/.test(String(data))) socket.end("221 bye\r\n");
    });
    if (greet) socket.write("220 mail.test ESMTP\r\n");
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    port: (server.address() as { port: number }).port,
    close: () => {
      for (const socket of sockets) socket.destroy();
      server.close();
    },
  };
}

benchTest("personal e-mail accounts: add, test send, time-out, default and delete", async (bench) => {
  const { page } = bench;
  const smtp = await smtpStandIn(true);
  const silent = await smtpStandIn(false);
  try {
    await bench.control("email/timeout", { timeout_ms: 500 });
    await presetSignIn(bench);
    await openAccountPage(page, bench.consoleURL, "");
    await page.getByText("暂无邮箱账号").waitFor();

    const add = async (name: string, address: string, port: number, key: string) => {
      await page.getByRole("button", { name: "新建邮箱" }).first().click();
      const drawer = page.locator("[data-testid=email-editor]");
      await drawer.waitFor();
      await page.fill("#email-name", name);
      await page.fill("#email-address", address);
      await page.fill("#email-smtp-host", `127.0.0.1:${port}`);
      await page.selectOption("#email-smtp-tls", "none");
      await page.fill("#email-imap-host", "imap.example.test");
      if (key) {
        await page.click("#email-login-key");
        await page.locator("[data-testid=secret-picker] input").fill(key);
        await page.keyboard.press("Enter");
      }
      await drawer.getByRole("button", { name: "保存", exact: true }).click();
    };

    // A missing login key keeps the drawer open with its message.
    await add("Work", "me@example.test", smtp.port, "");
    await toast(page, "登录密钥不能为空");
    assert.ok(await page.locator("[data-testid=email-editor]").isVisible());
    await page.click("#email-login-key");
    await page.locator("[data-testid=secret-picker] input").fill("MAIL_PASSWORD");
    await page.keyboard.press("Enter");
    await page.locator("[data-testid=email-editor]").getByRole("button", { name: "保存", exact: true }).click();
    await toast(page, "邮箱已创建");
    await page.locator("[data-testid=email-editor]").waitFor({ state: "detached" });
    await add("Silent", "s@example.test", silent.port, "MAIL_PASSWORD");
    await toast(page, "邮箱已创建");

    // "New secret" in the picker opens the secret dialog with the typed key; the saved key becomes
    // the login key, and the value never shows in the page again.
    {
      await page.getByRole("button", { name: "新建邮箱" }).first().click();
      const drawer = page.locator("[data-testid=email-editor]");
      await drawer.waitFor();
      await page.click("#email-login-key");
      await page.locator("[data-testid=secret-picker] input").fill("  MAILBOX_KEY ");
      await page.locator("[data-testid=secret-picker]").getByRole("button", { name: "新建密钥" }).click();
      const dialog = page.locator("[data-testid=secret-edit-dialog]");
      await dialog.waitFor();
      assert.equal(await dialog.locator("#secret-key").inputValue(), "MAILBOX_KEY");
      assert.match(await dialog.locator("#secret-description").inputValue(), /SMTP\/IMAP/);
      await dialog.locator("#secret-value").fill("mailbox-value-31f7");
      await dialog.getByRole("button", { name: "保存", exact: true }).click();
      await dialog.waitFor({ state: "detached" });
      await page.locator("#email-login-key").getByText("MAILBOX_KEY", { exact: true }).waitFor();
      const stored = JSON.stringify(await serverGet(bench, "/secrets"));
      assert.match(stored, /MAILBOX_KEY/);
      assert.ok(!(await page.content()).includes("mailbox-value-31f7"), "the secret value is still in the page");
      await drawer.getByRole("button", { name: "取消" }).last().click();
      await drawer.waitFor({ state: "detached" });
    }

    const row = (name: string) => page.locator("tr", { hasText: name });
    await row("me@example.test").getByRole("button", { name: "发送测试 Work" }).click();
    await toast(page, "测试邮件已发送至 me@example.test");
    await row("s@example.test").getByRole("button", { name: "发送测试 Silent" }).click();
    await toast(page, /did not answer within 0.5 s/);

    await row("s@example.test").getByRole("button", { name: "设为默认 Silent" }).click();
    await toast(page, "默认邮箱已更新");
    await row("s@example.test").getByText("默认").waitFor();
    if (screens) await shootAllVariants(page, "account-email", switchByReplyLanguage);

    await row("s@example.test").getByRole("button", { name: "删除 Silent" }).click();
    await page.locator("[data-testid=delete-email-dialog]").getByText("删除邮箱账号“Silent”？").waitFor();
    await page.locator("[data-testid=delete-email-dialog]").getByRole("button", { name: "删除" }).click();
    await toast(page, "邮箱已删除");
    await row("me@example.test").getByText("默认").waitFor();
    assert.equal(await row("s@example.test").count(), 0);

    // The old address lands on the e-mail section.
    await page.evaluate(() => document.querySelector("[data-testid=account-management]")!.scrollTo(0, 0));
    await navigateInPage(page, "/app/email-config");
    await page.waitForURL((url) => url.hash === "#email");
    // scrolled as far as the page goes towards the section's top
    await page.waitForFunction(() => {
      const scroller = document.querySelector("[data-testid=account-management]")!;
      const top = document.getElementById("email")!.getBoundingClientRect().top;
      return (
        scroller.scrollTop > 0 &&
        (Math.abs(top) < 40 || scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2)
      );
    });
  } finally {
    smtp.close();
    silent.close();
  }
});
