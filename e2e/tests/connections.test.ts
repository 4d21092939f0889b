// Connections against the dev server: a QR code issued, scanned, expired, refreshed, replaced by a
// picture the page refuses to draw, and authorised; a multi-channel connector that needs a resource,
// cancelled on close; the detail drawer, logout and delete. A form flow: field checks that send
// nothing, a refused password, a timed-out status check that is retried, success; the password never
// stays in the page, its storage, any address or the console output. After an administrator signs
// out, the next user on the same page sees none of his channels and is offered what he already holds.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, serverToken, type Bench } from "../fixtures/bench.ts";
import { openSignedInPage, signInAsAnotherUser } from "../fixtures/console-navigation.ts";
import { shootAllVariants, type ScreenLocale } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";
const PASSWORD = "imap-e2e-K8d3Wq7Zp1Lx";

const openConnections = (page: Page, consoleURL: string) =>
  openSignedInPage(page, consoleURL, "/app/connections", "[data-testid=connections-page]");

/**
 * A signed-in console follows the user's language preference on the server: change it, load the page
 * again and bring back what was on screen with `reopen`.
 */
const switchLocaleOf =
  (bench: Bench, reopen: (page: Page) => Promise<void>) => async (page: Page, locale: ScreenLocale) => {
    if ((await page.getAttribute("html", "lang")) === locale) return;
    const token = await page.evaluate(
      () => JSON.parse(localStorage.getItem("orvane.web.auth") ?? "{}").accessToken as string,
    );
    const res = await fetch(`${bench.serverURL}/api/v1/me/preferences`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({ response_language_mode: locale === "zh-CN" ? "zh" : "en" }),
    });
    assert.equal(res.status, 200);
    await page.evaluate((value) => localStorage.setItem("orvane.console.locale:v1", value), locale);
    await openConnections(page, bench.consoleURL);
    await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
    await page.locator('[data-slot="data-table"][data-content="table"]').waitFor();
    await reopen(page);
  };
const shoot = (bench: Bench, name: string, reopen: (page: Page) => Promise<void>) =>
  screens ? shootAllVariants(bench.page, name, switchLocaleOf(bench, reopen)) : Promise.resolve();

const row = (page: Page, cardId: string) => page.locator(`tr[data-card-id="${cardId}"]`);
const authDialog = (page: Page) => page.locator("[data-testid=connection-auth-dialog]");
const toast = (page: Page, text: RegExp) => page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();
const statusIs = (page: Page, status: string) =>
  page.locator(`[data-testid=connection-auth-dialog][data-status="${status}"]`).waitFor();

async function closeToasts(page: Page) {
  for (const close of await page.locator("[data-sonner-toast] [data-close-button]").all()) {
    await close.click({ timeout: 2_000 }).catch(() => {});
  }
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => !document.querySelector("[data-sonner-toast]"), undefined, { timeout: 20_000 });
}

async function create(page: Page, cardId: string) {
  await closeToasts(page);
  await page.getByRole("button", { name: /^(创建连接|Create connection)$/ }).click();
  const offer = page.locator(`[data-testid=connection-create-dialog] button[data-card-id="${cardId}"]`);
  await offer.click();
  await authDialog(page).waitFor();
}

interface AuthSessionView {
  auth_session_id: string;
  connector_card_id: string;
  status: string;
  refresh_count: number;
}
const authSessions = async (bench: Bench): Promise<AuthSessionView[]> =>
  (await (await fetch(`${bench.serverURL}/__control/connections/auth-sessions`)).json()).payload;

benchTest(
  "connections: QR code issued, scanned, expired, refreshed, refused picture, authorised; resource and cancel; drawer, logout, delete",
  async (bench) => {
    const { page } = bench;
    await bench.control("connections/settings", { poll_interval_millis: 300 });
    await presetSignIn(bench);
    await openConnections(page, bench.consoleURL);
    await page.locator('[data-slot="data-table"][data-content="empty"]').waitFor();
    await page.getByText(/暂无连接器|No Connectors/).waitFor();

    // A new QR channel: the code is drawn from the server's picture and the dialog waits for the scan.
    await create(page, "relay-chat");
    const image = authDialog(page).locator("[data-testid=connection-qr-image]");
    await image.waitFor();
    assert.match((await image.getAttribute("src")) ?? "", /^data:image\/svg\+xml;base64,/);
    await statusIs(page, "pending");
    await shoot(bench, "connections-qr", async (p) => {
      await row(p, "relay-chat")
        .getByRole("button", { name: /认证 |Authenticate / })
        .click();
      await authDialog(p).locator("[data-testid=connection-qr-image]").waitFor();
    });

    // (the pictures load the page again and reopen the dialog: a new session and code)
    const firstSrc = (await image.getAttribute("src")) ?? "";
    await bench.control("connections/qr", { action: "scan" });
    await statusIs(page, "scanned");
    await authDialog(page)
      .getByText(/已扫码|Scanned/)
      .waitFor();

    // Expiry: the server's message is shown, polling stops, and a refresh brings a new code.
    await bench.control("connections/qr", { action: "expire" });
    await statusIs(page, "expired");
    await toast(page, /The QR code has expired/);
    await authDialog(page)
      .getByRole("button", { name: /刷新二维码|Refresh QR code/ })
      .click();
    await statusIs(page, "pending");
    await page.waitForFunction(
      (old) => document.querySelector("[data-testid=connection-qr-image]")?.getAttribute("src") !== old,
      firstSrc,
    );
    const session = (await authSessions(bench)).filter((s) => s.connector_card_id === "relay-chat").at(-1)!;
    assert.equal(session.refresh_count, 1);

    // A picture that is not an inline image is refused, not loaded.
    const requested: string[] = [];
    page.on("request", (req) => requested.push(req.url()));
    await bench.control("connections/qr", { action: "payload", qr_code_image: "https://tracker.invalid/qr.png" });
    await authDialog(page).locator("[data-testid=connection-qr-problem]").waitFor();
    assert.equal(await image.count(), 0);
    assert.ok(!requested.some((url) => url.includes("tracker.invalid")), "the refused picture is never requested");

    // Authorised on the phone: the dialog closes and the row is authenticated, its target named in the console's language.
    await bench.control("connections/qr", { action: "authorize" });
    await authDialog(page).waitFor({ state: "detached" });
    await toast(page, /连接器认证成功|Connector authenticated/);
    const relay = row(page, "relay-chat");
    await relay.getByText(/^(已认证|Authenticated)$/).waitFor();
    // the name cell and the target cell (the target's own name is the connector's, shown localised)
    await relay.getByText(/^(已认证|Authenticated)$/).waitFor();
    assert.ok((await relay.getByText("接力聊天", { exact: true }).count()) >= 2);
    const sessionLink = relay.getByRole("link", { name: /打开专属会话|Open the dedicated session/ });
    assert.match((await sessionLink.getAttribute("href")) ?? "", /^\/app\/sessions\?sessionId=a[0-9a-f]+$/);
    // an authenticated row offers details and logout, no delete
    assert.equal(await relay.getByRole("button", { name: /删除连接|Delete connection/ }).count(), 0);

    // A connector with several channels per user: the QR code waits for a resource; closing cancels the session.
    await create(page, "team-hub");
    await authDialog(page).locator("#connector-auth-flow").waitFor();
    await authDialog(page)
      .getByText(/请先选择资源|Choose a resource first/)
      .waitFor();
    assert.equal((await authSessions(bench)).filter((s) => s.connector_card_id === "team-hub").length, 0);
    await authDialog(page).locator("#connector-auth-resource").selectOption("ws-sales");
    await authDialog(page).locator("[data-testid=connection-qr-image]").waitFor();
    assert.equal((await authSessions(bench)).filter((s) => s.connector_card_id === "team-hub").length, 1);
    await authDialog(page)
      .getByRole("button", { name: /^(取消|Cancel)$/ })
      .click();
    await authDialog(page).waitFor({ state: "detached" });
    for (let i = 0; i < 50 && (await authSessions(bench)).some((s) => s.connector_card_id === "team-hub"); i++) {
      await page.waitForTimeout(100);
    }
    assert.equal(
      (await authSessions(bench)).filter((s) => s.connector_card_id === "team-hub").length,
      0,
      "closing cancelled the auth session",
    );
    await row(page, "team-hub")
      .getByText(/^(未认证|Not authenticated)$/)
      .waitFor();
    await shoot(bench, "connections-list", async () => {});

    // The drawer shows the card and the connection.
    await relay.getByRole("button", { name: /^(详情|Details)$/ }).click();
    const drawer = page.locator("[data-testid=connection-drawer]");
    await drawer.getByText("orvane.connector/v1").waitFor();
    assert.match(
      (await drawer.locator("[data-testid=connection-descriptor-status]").textContent()) ?? "",
      /已连接|Connected/,
    );
    assert.match(
      (await drawer.locator("[data-testid=connection-drawer-footer]").textContent()) ?? "",
      /^ch-[0-9a-f]+$/,
    );
    await shoot(bench, "connections-drawer", async (p) => {
      await row(p, "relay-chat")
        .getByRole("button", { name: /^(详情|Details)$/ })
        .click();
      await p.locator("[data-testid=connection-descriptor-status]").waitFor();
    });
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });

    // Logout: the row offers authentication and delete again; delete asks first.
    await closeToasts(page);
    await relay.getByRole("button", { name: /退出登录|Log out/ }).click();
    await toast(page, /已退出连接器登录|Logged out of the connector/);
    await relay.getByText(/^(未认证|Not authenticated)$/).waitFor();
    await relay.getByRole("button", { name: /删除连接|Delete connection/ }).click();
    const confirm = page.locator("[data-testid=connection-delete-dialog]");
    await confirm.getByText(/接力聊天/).waitFor();
    await confirm.getByRole("button", { name: /^(确认删除|Delete)$/ }).click();
    await toast(page, /连接已删除|Connection deleted/);
    await relay.waitFor({ state: "detached" });
  },
  { timeout: 180_000 },
);

/** Everything the page keeps that a reader could see, as one text. */
async function pageTraces(page: Page): Promise<string> {
  return page.evaluate(() => {
    const parts: string[] = [document.documentElement.outerHTML, location.href];
    for (const store of [localStorage, sessionStorage]) {
      for (let i = 0; i < store.length; i++) parts.push(`${store.key(i)}=${store.getItem(store.key(i) ?? "")}`);
    }
    for (const el of Array.from(document.querySelectorAll("input, textarea")))
      parts.push((el as HTMLInputElement).value);
    return parts.join("\n");
  });
}

benchTest(
  "connections: form flow refuses blanks before sending, shows a refused password, retries a timed-out check and binds; the password stays nowhere",
  async (bench) => {
    const { page } = bench;
    const consoleLines: string[] = [];
    const requestURLs: string[] = [];
    page.on("console", (msg) => consoleLines.push(msg.text()));
    page.on("pageerror", (err) => consoleLines.push(String(err)));
    page.on("request", (req) => requestURLs.push(req.url()));
    await presetSignIn(bench);
    await openConnections(page, bench.consoleURL);
    await page.locator('[data-slot="data-table"][data-content="empty"]').waitFor();

    await create(page, "mail-bridge");
    const d = authDialog(page);
    assert.equal(await d.getAttribute("data-flow-kind"), "form");
    assert.equal(await d.locator("#connector-auth-password").getAttribute("type"), "password");
    assert.equal(await d.locator("#connector-auth-imap-host").inputValue(), "imap.example.com");
    await d.getByText(/可以提交|Ready to submit/).waitFor();

    // Blank required fields are refused at the form; nothing is sent.
    await d.locator("#connector-auth-account").fill("me@example.com");
    await d.locator("#connector-auth-password").fill("   ");
    await d.locator("#connector-auth-password").press("Enter");
    await d.getByText(/Password为必填项|Password is required/).waitFor();
    assert.equal((await authSessions(bench)).length, 0);
    await shoot(bench, "connections-form", async (p) => {
      await row(p, "mail-bridge")
        .getByRole("button", { name: /认证 |Authenticate / })
        .click();
      await authDialog(p).locator("#connector-auth-account").fill("me@example.com");
      await authDialog(p).locator("#connector-auth-password").press("Enter");
      await authDialog(p)
        .getByText(/Password为必填项|Password is required/)
        .waitFor();
    });

    // A refused password: the server's message stays in the dialog and the form can be sent again.
    await d.locator("#connector-auth-password").fill("wrong");
    await d.getByRole("button", { name: /^(认证|Authenticate)$/ }).click();
    await statusIs(page, "failed");
    await d.getByText("The mail server refused the account or password.").waitFor();

    // A status check that times out is retried; the flow then binds the account.
    await bench.control("faults", {
      kind: "envelope",
      path: "/connector-channels/auth/status",
      message: "auth.status: context deadline exceeded",
      count: 1,
    });
    await d.locator("#connector-auth-password").fill(PASSWORD);
    await d.getByRole("button", { name: /^(认证|Authenticate)$/ }).click();
    await d.getByText(/状态查询超时|status check timed out/).waitFor();
    await d.waitFor({ state: "detached" });
    await toast(page, /连接器认证成功|Connector authenticated/);
    const mail = row(page, "mail-bridge");
    await mail.getByText(/^(已认证|Authenticated)$/).waitFor();
    await mail.getByText("me@example.com").waitFor();
    assert.equal(
      await page.locator("[data-sonner-toast]", { hasText: /deadline exceeded/ }).count(),
      0,
      "the retried time-out is not reported as an error",
    );

    const traces = await pageTraces(page);
    assert.ok(!traces.includes(PASSWORD), "no password in the page, its storage or its address");
    assert.ok(!consoleLines.some((line) => line.includes(PASSWORD)), "no password in the console output");
    assert.ok(!requestURLs.some((url) => url.includes(PASSWORD)), "no password in any request address");
  },
  { timeout: 120_000 },
);

benchTest(
  "an administrator signs out and an ordinary user signs in: none of his channels is hers, so a one-per-user connector he holds is offered to her",
  async (bench) => {
    const { page } = bench;
    await bench.control("users", { user_name: "olga", password: "olga-pass-1", nickname: "Olga", is_admin: false });
    const channelsOf = async (token: string) =>
      (await (await fetch(`${bench.serverURL}/api/v1/connector-channels`, { headers: { Authorization: `Bearer ${token}` } })).json())
        .payload as { connector_card_id: string }[];
    const adminToken = await serverToken(bench);
    const opened = await fetch(`${bench.serverURL}/api/v1/connector-channels`, {
      method: "POST",
      headers: { Authorization: `Bearer ${adminToken}`, "Content-Type": "application/json" },
      body: JSON.stringify({ connector_card_id: "relay-chat" }),
    });
    assert.equal(opened.status, 200);

    await presetSignIn(bench);
    await openConnections(page, bench.consoleURL);
    await row(page, "relay-chat").waitFor();
    const offers = page.locator("[data-testid=connection-create-dialog] button[data-card-id]");
    const createButton = page.getByRole("button", { name: /^(创建连接|Create connection)$/ });
    await createButton.click();
    await offers.first().waitFor();
    assert.equal(
      await page.locator('[data-testid=connection-create-dialog] button[data-card-id="relay-chat"]').count(),
      0,
      "he already holds the one channel of this connector",
    );
    await page.keyboard.press("Escape");
    await page.locator("[data-testid=connection-create-dialog]").waitFor({ state: "detached" });

    await signInAsAnotherUser(page, "olga", "olga-pass-1", "/app/connections");
    await page.locator('[data-testid=connections-page] [data-slot="data-table"][data-content="empty"]').waitFor();
    assert.equal(await row(page, "relay-chat").count(), 0, "his channel is not shown to her");
    await createButton.click();
    await page.locator('[data-testid=connection-create-dialog] button[data-card-id="relay-chat"]').waitFor();
    await page.keyboard.press("Escape");

    assert.deepEqual(await channelsOf(await serverToken(bench, "olga", "olga-pass-1")), []);
    assert.deepEqual((await channelsOf(adminToken)).map((c) => c.connector_card_id), ["relay-chat"]);
  },
  { timeout: 120_000 },
);
