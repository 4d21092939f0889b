// Triggers against the dev server: a timer trigger made in the editor fires on the server's fast clock
// (twice, up to its fire limit) and its run shows in the session workspace; an external trigger's
// generated token is shown once, works for firing by hand, and is found nowhere after a reload;
// type filter, disable and delete. Screenshots in both languages and colour modes.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, serverGet, serverSetLanguage, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openConsole, openSignedInPage } from "../fixtures/console-navigation.ts";
import { shootSignedInVariants } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

async function openTriggers(page: Page, consoleURL: string) {
  await openSignedInPage(page, consoleURL, "/app/triggers", "[data-testid=triggers-page] [data-slot=data-table]", 30_000);
  await page
    .locator('[data-slot="data-table"][data-content="loading"]')
    .waitFor({ state: "detached", timeout: 30_000 });
}

const toast = (page: Page, text: RegExp) => page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();
const editor = (page: Page) => page.locator("[data-testid=trigger-editor]");
const rows = (page: Page) => page.locator("tr[data-trigger-key]");

async function shoot(bench: Bench, name: string, reopen: () => Promise<void>) {
  if (screens) await shootSignedInVariants(bench, reopen, name);
}

/** Opens the editor for a new trigger and picks the main session. */
async function newTrigger(page: Page, name: string) {
  await page.getByRole("button", { name: "New trigger" }).click();
  await editor(page).waitFor();
  await editor(page).getByLabel("Name", { exact: true }).fill(name);
  await editor(page).getByRole("button", { name: "Choose target session" }).click();
  await editor(page).locator("[data-testid=session-picker] [role=option] button").first().click();
}

benchTest(
  "triggers: a timer fires on the fast clock and its run shows in the session; an external token is shown once",
  async (bench) => {
    const { page } = bench;
    // One minute runs as two seconds.
    await bench.control("triggers/clock", { speed: 30 });
    await presetSignIn(bench);
    await serverSetLanguage(bench, "en-US");
    const main = await serverGet(bench, "/sessions/ensure-main");
    await openTriggers(page, bench.consoleURL);
    await page.getByText("No triggers yet").waitFor();

    // A timer every minute, at most twice.
    await newTrigger(page, "Journal");
    assert.match(await editor(page).getByLabel("Key", { exact: true }).inputValue(), /^timer:[^:]+:\d+$/);
    await editor(page).getByLabel("Every", { exact: true }).fill("1");
    await editor(page).getByLabel("Activation message", { exact: true }).fill("Write the journal entry");
    await editor(page).getByLabel("Fire limit", { exact: true }).fill("2");
    await editor(page).getByRole("button", { name: "Save" }).click();
    await editor(page).waitFor({ state: "detached" });
    const timerRow = rows(page).filter({ hasText: "Journal" });
    await timerRow.getByText("Every 60000 ms").waitFor();
    await timerRow.getByText("Enabled").waitFor();
    const [stored] = await serverGet(bench, "/triggers");
    assert.equal(stored.target_session_id, main.id);
    assert.deepEqual(stored.config, { mode: "interval", interval_ms: 60000 });

    // It fires twice and switches itself off; the page shows it after a refresh.
    const deadline = Date.now() + 60_000;
    while ((await serverGet(bench, "/triggers"))[0].enabled && Date.now() < deadline) await page.waitForTimeout(250);
    await page.getByRole("button", { name: "Refresh" }).click();
    await timerRow.getByText("Disabled").waitFor();
    await timerRow.getByRole("button", { name: "Details" }).click();
    const drawer = page.locator("[data-testid=trigger-detail-drawer]");
    await drawer.getByText("Fired 2 / 2 times").waitFor();
    await drawer.getByText("Write the journal entry").waitFor();
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });

    // The type filter keeps timers only, then externals only.
    const filter = page.getByRole("combobox", { name: "Type" });
    await filter.selectOption("external");
    await page.getByText("No matching triggers").waitFor();
    await filter.selectOption("all");

    // An external trigger: the key follows the type, and the generated token is shown once.
    await newTrigger(page, "Inbox hook");
    await editor(page).getByLabel("Type", { exact: true }).selectOption("external");
    assert.match(await editor(page).getByLabel("Key", { exact: true }).inputValue(), /^external:[^:]+:\d+$/);
    await editor(page).getByRole("button", { name: "Save" }).click();
    await editor(page).waitFor({ state: "detached" });
    const alert = page.locator("[data-testid=trigger-token-alert]");
    await alert.waitFor();
    const token = (await alert.locator("[data-testid=trigger-token]").innerText()).trim();
    assert.match(token, /^[A-Za-z0-9_-]{32}$/);
    const external = (await serverGet(bench, "/triggers")).find((t: any) => t.type === "external");
    await alert.getByText(`${bench.serverURL}/api/v1/triggers/${external.id}/fire`).waitFor();
    assert.equal(external.config.token_set, true);
    assert.ok(!JSON.stringify(external).includes(token), "the list never carries the token");
    const externalRow = rows(page).filter({ hasText: "Inbox hook" });
    await externalRow.getByText("Token set").waitFor();

    // Firing by hand needs the token: a wrong one is refused, the right one delivers the event.
    await externalRow.getByRole("button", { name: "Fire Inbox hook" }).click();
    const fire = page.locator("[data-testid=trigger-fire-dialog]");
    await fire.getByLabel("Token", { exact: true }).fill("not-the-token");
    await fire.getByLabel("Activation message", { exact: true }).fill("Mail arrived");
    await fire.getByRole("button", { name: "Submit" }).click();
    await toast(page, /token does not match/);
    await fire.getByLabel("Token", { exact: true }).fill(token);
    await fire.getByRole("button", { name: "Submit" }).click();
    await fire.waitFor({ state: "detached" });
    assert.equal((await serverGet(bench, "/triggers")).find((t: any) => t.type === "external").fire_count, 1);

    await shoot(bench, "triggers", async () => {
      await openTriggers(page, bench.consoleURL);
      await rows(page).first().waitFor();
    });

    // After a reload the token is gone from the page and from every storage.
    await openTriggers(page, bench.consoleURL);
    await rows(page).filter({ hasText: "Inbox hook" }).waitFor();
    assert.equal(await page.locator("[data-testid=trigger-token-alert]").count(), 0);
    const traces = await page.evaluate(() => {
      const parts: string[] = [document.documentElement.outerHTML];
      for (const store of [localStorage, sessionStorage])
        for (let i = 0; i < store.length; i++) parts.push(`${store.key(i)}=${store.getItem(store.key(i) ?? "")}`);
      return parts.join("\n");
    });
    assert.ok(!traces.includes(token), "the token is in no DOM or storage after a reload");

    // The editor in both languages and colour modes.
    await shoot(bench, "triggers-editor", async () => {
      await openTriggers(page, bench.consoleURL);
      await rows(page)
        .filter({ hasText: "Journal" })
        .getByRole("button", { name: /编辑|Edit/ })
        .click();
      await editor(page).waitFor();
    });
    await page.keyboard.press("Escape");
    await editor(page).waitFor({ state: "detached" });
    await serverSetLanguage(bench, "en-US");
    await openTriggers(page, bench.consoleURL);

    // Delete the external trigger.
    await rows(page).filter({ hasText: "Inbox hook" }).getByRole("button", { name: "Delete" }).click();
    const confirm = page.locator("[data-testid=trigger-delete-dialog]");
    await confirm.getByText("Inbox hook").waitFor();
    await confirm.getByRole("button", { name: "Delete" }).click();
    await rows(page).filter({ hasText: "Inbox hook" }).waitFor({ state: "detached" });
    assert.equal((await serverGet(bench, "/triggers")).length, 1);

    // The timer's run in the session workspace: the activation message as the user's input, and
    // the agent's answer after it.
    await openConsole(page, bench.consoleURL, "/app");
    await navigateInPage(page, "/app/sessions");
    await page.locator("[data-slot=composer] textarea").waitFor({ timeout: 30_000 });
    await page
      .locator("[data-slot=timeline-node][data-node-kind=user_message]", { hasText: "Write the journal entry" })
      .first()
      .waitFor({ timeout: 30_000 });
    await page
      .locator("[data-slot=timeline-node][data-node-kind=user_message]", { hasText: "Mail arrived" })
      .first()
      .waitFor({ timeout: 30_000 });
    await page.locator("[data-slot=timeline-node][data-running=true]").waitFor({ state: "detached", timeout: 60_000 });
    assert.ok((await page.locator("[data-slot=timeline-node]:not([data-node-kind=user_message])").count()) > 0);
  },
  { timeout: 240_000 },
);
