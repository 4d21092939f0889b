// Secrets against the dev server: create, edit keeping the value, rename (refused without the value),
// a colliding key, search by description only, delete; and the value never staying in the page:
// not in the DOM, local or session storage, the console output, page errors or any request address.
// After an administrator signs out, the next user on the same page sees only her own secrets.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, type Bench, serverGet, serverToken } from "../fixtures/bench.ts";
import { openSignedInPage, signInAsAnotherUser } from "../fixtures/console-navigation.ts";
import { closeToasts, dialogBy, openRowAction, rowBy, toast } from "../fixtures/page-parts.ts";
import { shootSignedInVariants } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";
const VALUE = "sk-e2e-Q7v9Lm2Xp4Rt8Wz1Yb6N";

const openSecrets = (page: Page, consoleURL: string) =>
  openSignedInPage(page, consoleURL, "/app/secrets", "[data-testid=secrets-page]");

const row = (page: Page, key: string) => rowBy(page, "secret-key", key);
// Toasts stand at the top right, over the action band, and stay while the pointer rests on them:
// close them and move the pointer away first, as a user would.
const clickNewSecret = async (page: Page) => {
  await closeToasts(page);
  await page
    .getByRole("button", { name: /新建密钥|New secret/ })
    .first()
    .click();
};
const dialog = (page: Page) => dialogBy(page, "secret-edit-dialog");

async function serverSecrets(bench: Bench): Promise<{ secret_key: string; has_value: boolean; description: string }[]> {
  return serverGet(bench, "/secrets");
}

async function fillDialog(page: Page, fields: { key?: string; value?: string; description?: string }) {
  const d = dialog(page);
  if (fields.key !== undefined) await d.locator("#secret-key").fill(fields.key);
  if (fields.value !== undefined) await d.locator("#secret-value").fill(fields.value);
  if (fields.description !== undefined) await d.locator("#secret-description").fill(fields.description);
  await d.getByRole("button").last().click();
}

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
  "secrets: create, keep, rename, collide, search and delete; the value never stays in the page",
  async (bench) => {
    const { page } = bench;
    const consoleLines: string[] = [];
    const requestURLs: string[] = [];
    page.on("console", (msg) => consoleLines.push(msg.text()));
    page.on("request", (req) => requestURLs.push(req.url()));
    await presetSignIn(bench);
    await openSecrets(page, bench.consoleURL);
    await page.locator('[data-slot="data-table"][data-content="empty"]').waitFor();

    // Create with a value.
    await clickNewSecret(page);
    await fillDialog(page, {
      key: " OPENAI_API_KEY ",
      value: VALUE,
      description: "model calls for the research agent",
    });
    await toast(page, /密钥已保存|Key saved/);
    await dialog(page).waitFor({ state: "detached" });
    await row(page, "OPENAI_API_KEY").waitFor();
    assert.deepEqual(
      (await serverSecrets(bench)).map((s) => [s.secret_key, s.has_value]),
      [["OPENAI_API_KEY", true]],
    );

    // A new secret without a value is listed as not set; a second one under the same key is refused.
    await clickNewSecret(page);
    await fillDialog(page, { key: "SMTP_PASSWORD", value: "" });
    await row(page, "SMTP_PASSWORD")
      .getByText(/尚未设置值|Value not set yet/)
      .waitFor();
    await clickNewSecret(page);
    await fillDialog(page, { key: "SMTP_PASSWORD", value: "other" });
    await toast(page, /已存在同名密钥|already exists/);
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });

    // Editing starts with an empty value; saving it keeps the stored value.
    await row(page, "OPENAI_API_KEY").locator("button[data-slot=row-action-button]").click();
    assert.equal(await dialog(page).locator("#secret-value").inputValue(), "");
    await fillDialog(page, { description: "changed description" });
    await dialog(page).waitFor({ state: "detached" });
    const kept = (await serverSecrets(bench)).find((s) => s.secret_key === "OPENAI_API_KEY")!;
    assert.equal(kept.has_value, true);
    assert.equal(kept.description, "changed description");

    // Renaming without the value is refused before any call; with it, the old key goes away.
    await row(page, "OPENAI_API_KEY").locator("button[data-slot=row-action-button]").click();
    const savesBefore = requestURLs.filter((u) => u.endsWith("/api/v1/secrets")).length;
    await fillDialog(page, { key: "OPENAI_KEY_RENAMED" });
    await toast(page, /重新输入值|entering the value again/);
    assert.equal(requestURLs.filter((u) => u.endsWith("/api/v1/secrets")).length, savesBefore);
    await fillDialog(page, { value: VALUE });
    await row(page, "OPENAI_KEY_RENAMED").waitFor();
    await row(page, "OPENAI_API_KEY").waitFor({ state: "detached" });
    assert.deepEqual((await serverSecrets(bench)).map((s) => s.secret_key).sort(), [
      "OPENAI_KEY_RENAMED",
      "SMTP_PASSWORD",
    ]);

    // Search skips the key column and finds descriptions.
    const search = page.locator('input[type="search"]');
    await search.fill("OPENAI_KEY_RENAMED");
    await page.locator('[data-slot="data-table"][data-content="empty"]').waitFor();
    await search.fill("changed description");
    await row(page, "OPENAI_KEY_RENAMED").waitFor();
    await search.fill("");

    // A value of 1 MB is refused in the page, nothing sent.
    await clickNewSecret(page);
    await dialog(page).locator("#secret-key").fill("HUGE");
    await dialog(page)
      .locator("#secret-value")
      .evaluate((el) => {
        const input = el as HTMLInputElement;
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
        setter.call(input, "x".repeat(1024 * 1024));
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
    await dialog(page).getByRole("button").last().click();
    await toast(page, /64 KB/);
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    assert.ok(!(await serverSecrets(bench)).some((s) => s.secret_key === "HUGE"));

    // The value is nowhere the page keeps or shows.
    const traces = await pageTraces(page);
    assert.ok(!traces.includes(VALUE), "the value is not in the DOM, storage or address");
    assert.ok(!consoleLines.some((line) => line.includes(VALUE)), "the value is not in the console output");
    assert.ok(!bench.pageErrors.some((line) => line.includes(VALUE)), "the value is not in a page error");
    assert.ok(
      !requestURLs.some((url) => url.includes(VALUE) || url.includes(encodeURIComponent(VALUE))),
      "the value is in no request address",
    );

    // Delete from the edit dialog.
    await row(page, "SMTP_PASSWORD").locator("button[data-slot=row-action-button]").click();
    await dialog(page).getByRole("button").first().click();
    await toast(page, /密钥已删除|Key deleted/);
    await row(page, "SMTP_PASSWORD").waitFor({ state: "detached" });
    assert.deepEqual(
      (await serverSecrets(bench)).map((s) => s.secret_key),
      ["OPENAI_KEY_RENAMED"],
    );

    await shoot(bench);
  },
  { timeout: 120_000 },
);

benchTest(
  "an administrator signs out and an ordinary user signs in: she sees only her own secrets, and her new one stays hers",
  async (bench) => {
    const { page } = bench;
    await bench.control("users", { user_name: "olga", password: "olga-pass-1", nickname: "Olga", is_admin: false });
    await presetSignIn(bench);
    await openSecrets(page, bench.consoleURL);
    await clickNewSecret(page);
    await fillDialog(page, { key: "ADMIN_ONLY_KEY", value: "admin-value-1", description: "administrator's key" });
    await row(page, "ADMIN_ONLY_KEY").waitFor();

    await signInAsAnotherUser(page, "olga", "olga-pass-1", "/app/secrets");
    await page.locator('[data-testid=secrets-page] [data-slot="data-table"][data-content="empty"]').waitFor();
    assert.equal(await row(page, "ADMIN_ONLY_KEY").count(), 0, "the administrator's list is not shown to her");
    await clickNewSecret(page);
    await fillDialog(page, { key: "OLGA_TOKEN", value: "olga-value-2" });
    await row(page, "OLGA_TOKEN").waitFor();
    assert.equal(await row(page, "ADMIN_ONLY_KEY").count(), 0);

    const olgaToken = await serverToken(bench, "olga", "olga-pass-1");
    const olgaSecrets = (
      await (await fetch(`${bench.serverURL}/api/v1/secrets`, { headers: { Authorization: `Bearer ${olgaToken}` } })).json()
    ).payload as { secret_key: string }[];
    assert.deepEqual(olgaSecrets.map((s) => s.secret_key), ["OLGA_TOKEN"]);
    assert.deepEqual((await serverSecrets(bench)).map((s) => s.secret_key), ["ADMIN_ONLY_KEY"]);
  },
  { timeout: 120_000 },
);

/** The list and the edit dialog in both languages and colour modes. */
async function shoot(bench: Bench) {
  if (!screens) return;
  const { page } = bench;
  await shootSignedInVariants(
    bench,
    async () => {
      await openSecrets(page, bench.consoleURL);
      await row(page, "OPENAI_KEY_RENAMED").waitFor();
    },
    [
      { name: "secrets" },
      {
        name: "secret-dialog",
        show: async () => {
          await openRowAction(row(page, "OPENAI_KEY_RENAMED"));
          await dialog(page).waitFor();
        },
        hide: async () => {
          await page.keyboard.press("Escape");
          await dialog(page).waitFor({ state: "detached" });
        },
      },
    ],
  );
}
