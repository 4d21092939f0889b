// Approvals against the dev server: the ticket register (search, a ticket whose intent is the
// server's generic prefix shown by its command, the detail drawer), the link from a session's approval
// card to its ticket (and an address naming no ticket), and the personal approval policy
// (a tool rule with suggestions from the tool list, a generic rule, reordering, the unsaved-changes
// guard, save, and the saved policy found again after the console is reloaded). Screenshots in both
// languages and colour modes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, serverGet, serverSetLanguage, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openSignedInPage } from "../fixtures/console-navigation.ts";
import { SCREENS_DIR, shootSignedInVariants } from "../fixtures/screenshots.ts";
import { openWorkspace } from "../fixtures/session-workspace.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

const openPage = (page: Page, consoleURL: string, path: string, ready: string) =>
  openSignedInPage(page, consoleURL, path, ready, 30_000);

const toast = (page: Page, text: RegExp) => page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();

async function serverPolicy(bench: Bench): Promise<{ rules: Record<string, unknown>[] }> {
  return serverGet(bench, "/me/approval-policy");
}

async function shoot(bench: Bench, name: string, reopen: () => Promise<void>) {
  if (screens) await shootSignedInVariants(bench, reopen, name);
}

const ticketRows = (page: Page) => page.locator("tr[data-approval-id]");

benchTest(
  "approvals: the ticket register with search and details",
  async (bench) => {
    const { page } = bench;
    const { ids } = await bench.control("approvals/seed", { user_name: "demo", count: 8 });
    await presetSignIn(bench);
    await serverSetLanguage(bench, "en-US");
    await openPage(page, bench.consoleURL, "/app/approvals", "tr[data-approval-id]");
    await page.waitForFunction(() => document.querySelectorAll("tr[data-approval-id]").length === 8);

    // The first ticket's intent is the server's generic prefix: its command is shown instead.
    const first = page.locator(`tr[data-approval-id="${ids[0]}"]`);
    await first.getByText("rm -rf build/cache-0").waitFor();
    await first.getByText("High risk").waitFor();
    await first.getByText("Pending").waitFor();
    // A session id that is not hexadecimal is shown as it stands, a hexadecimal one as a reference.
    await first.getByText("sess-0", { exact: true }).waitFor();
    await page
      .locator(`tr[data-approval-id="${ids[1]}"]`)
      .getByText(/^@\{session:[0-9a-f]+\}$/)
      .waitFor();
    // A ticket without tool or intent falls back to the default tool label and its detail.
    await page.locator(`tr[data-approval-id="${ids[2]}"]`).getByText("Sensitive tool call").waitFor();

    // The search keeps the matching tickets only.
    const search = page.locator('input[type="search"]');
    await search.fill("mail.send");
    await page.waitForFunction(() => document.querySelectorAll("tr[data-approval-id]").length === 2);
    for (const text of await ticketRows(page).allInnerTexts()) assert.match(text, /mail\.send/);
    await search.fill("no ticket has this text");
    await page.locator('[data-slot="data-table"][data-content="empty"]').waitFor();
    await search.fill("");
    await page.waitForFunction(() => document.querySelectorAll("tr[data-approval-id]").length === 8);

    // Details of the web fetch ticket: its hosts, and no release granted yet.
    await page.locator(`tr[data-approval-id="${ids[3]}"]`).getByRole("button", { name: "Details" }).click();
    const drawer = page.getByRole("dialog");
    await drawer.getByText("http.fetch").first().waitFor();
    await drawer.getByText("api.example.com", { exact: true }).waitFor();
    await drawer.getByText("Not decided yet").waitFor();
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });

    await shoot(bench, "approvals", async () => {
      await openPage(page, bench.consoleURL, "/app/approvals", "tr[data-approval-id]");
    });
    await shoot(bench, "approvals-detail", async () => {
      await openPage(page, bench.consoleURL, "/app/approvals", "tr[data-approval-id]");
      await page.locator(`tr[data-approval-id="${ids[3]}"] [data-slot=row-action-button]`).click();
      await drawer.getByText("api.example.com", { exact: true }).waitFor();
    });
  },
  { timeout: 150_000 },
);

benchTest(
  "approvals: the approval card in a session links to its ticket, whose details open; a link to no ticket says so",
  async (bench) => {
    const { page } = bench;
    await presetSignIn(bench);
    await serverSetLanguage(bench, "en-US");
    await openWorkspace(bench);
    const asked = await bench.control("sessions/request", { kind: "approval" });
    const { approval_id: approvalId, approval_ref: approvalRef } = asked.request;
    // The ticket filed for the request, among others.
    await bench.control("approvals/seed", { user_name: "demo", count: 3 });
    await bench.control("approvals/seed", {
      user_name: "demo",
      tickets: [
        {
          id: approvalId,
          approval_ref: approvalRef,
          session_id: asked.session_id,
          tool_id: "mail.send",
          intent: "Send the weekly report to the team",
          status: "pending",
          risk: "medium",
          host_allow: ["mail.example.com"],
        },
      ],
    });

    const card = page.locator("[data-slot=approval-card]");
    const link = card.getByRole("link", { name: "View ticket" });
    await link.waitFor({ timeout: 20_000 });
    if (screens) await card.screenshot({ path: join(SCREENS_DIR, "session-dock-approval-link-en-US-light.png") });
    await link.click();

    const drawer = page.getByRole("dialog");
    await drawer.getByText("mail.example.com", { exact: true }).waitFor({ timeout: 30_000 });
    await drawer.getByText("Send the weekly report to the team").first().waitFor();
    assert.equal(new URL(page.url()).searchParams.get("ticket"), approvalId);
    await page.locator(`tr[data-approval-id="${approvalId}"][data-state="selected"]`).waitFor();
    assert.equal(await page.getByTestId("approval-link-missing").count(), 0);
    if (screens) await page.screenshot({ path: join(SCREENS_DIR, "approvals-linked-ticket-en-US-light.png") });
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });

    // An address naming a ticket the list does not hold opens nothing and says so.
    await navigateInPage(page, "/app/approvals?ticket=no-such-ticket");
    await page
      .getByTestId("approval-link-missing")
      .getByText(/No approval ticket matches/)
      .waitFor();
    assert.equal(await page.getByRole("dialog").count(), 0);
    assert.deepEqual(bench.pageErrors, []);
  },
  { timeout: 150_000 },
);

benchTest(
  "approval policy: add rules with tool suggestions, reorder, guard unsaved changes, save and reload",
  async (bench) => {
    const { page } = bench;
    await presetSignIn(bench);
    await serverSetLanguage(bench, "en-US");
    await openPage(page, bench.consoleURL, "/app/approval-policy", "[data-testid=approval-policy-page] [role=tablist]");
    await page.getByText("No rules yet").waitFor();

    // A tool rule cannot be created without its tool; the suggestions come from the tool list.
    await page.getByRole("button", { name: "Add tool rule" }).first().click();
    const add = page.locator("[data-testid=add-rule-dialog]");
    await add.getByText("Enter the tool this rule applies to.").waitFor();
    assert.equal(await add.getByRole("button", { name: "Create rule" }).isDisabled(), true);
    const toolInput = add.getByLabel("Tool");
    const listId = await toolInput.getAttribute("list");
    await page.waitForFunction(
      (id) =>
        Array.from(document.getElementById(id!)?.querySelectorAll("option") ?? []).some(
          (o) => o.value === "builtin.web_search",
        ),
      listId,
      { timeout: 30_000 },
    );
    const suggestion = await page
      .locator(`datalist[id="${listId}"] option[value="builtin.web_search"]`)
      .getAttribute("label");
    assert.equal(suggestion, "Web search (builtin.web_search)");
    await toolInput.fill("builtin.web_search");
    await add.getByRole("button", { name: "Create rule" }).click();
    await add.waitFor({ state: "detached" });

    // A generic rule, then moved above the tool rule.
    await page.getByRole("button", { name: "Add rule" }).first().click();
    await add.getByRole("button", { name: "Create rule" }).click();
    await add.waitFor({ state: "detached" });
    const rules = page.locator("[data-testid=policy-rules] > li");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=policy-rules] > li").length === 2);
    await rules.nth(1).getByRole("button", { name: "Move up" }).click();
    await rules.nth(1).getByText("builtin.web_search").waitFor();
    await page.locator('[data-count="ruleCount"]', { hasText: "2" }).waitFor();

    // Leaving with unsaved changes asks first; staying keeps them.
    assert.equal(await page.getByRole("button", { name: "Save" }).getAttribute("data-dirty"), "true");
    await navigateInPage(page, "/app/approvals");
    const guard = page.locator("[data-testid=unsaved-dialog]");
    await guard.waitFor();
    await guard.getByRole("button", { name: "Cancel" }).click();
    await guard.waitFor({ state: "detached" });
    await rules.nth(1).waitFor();

    // Change the generic rule's decision in the rule editor, then save.
    await rules.nth(0).click();
    const editor = page.locator("[data-testid=rule-editor]");
    await editor.getByText("Edit rule #1").waitFor();
    await editor.getByLabel("Decision").selectOption("deny");
    await editor.getByRole("button", { name: "Close" }).click();
    await editor.getByText("Edit rule #1").waitFor({ state: "detached" });
    await page.locator('[data-count="denyCount"]', { hasText: "1" }).waitFor();
    await page.getByRole("button", { name: "Save" }).click();
    await toast(page, /Approval policy saved/);
    await page.waitForFunction(() => !document.querySelector("[data-dirty]"));

    const stored = (await serverPolicy(bench)).rules;
    assert.deepEqual(
      stored.map((r) => [r.decision, r.tool_id ?? "", r.operation ?? ""]),
      [
        ["deny", "", "workspace.delete"],
        ["approval", "builtin.web_search", ""],
      ],
    );
    assert.deepEqual(stored[1].approval, { default_scope: "allow_once", required: true });
    assert.equal("approval" in stored[0], false, "a deny rule carries no approval settings");

    // After a reload the saved rules are there, in their order, and nothing is dirty.
    await openPage(page, bench.consoleURL, "/app/approval-policy", "[data-testid=policy-rules]");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=policy-rules] > li").length === 2);
    await rules.nth(0).locator('[data-decision="deny"]').waitFor();
    await rules.nth(1).getByText("builtin.web_search").waitFor();
    assert.equal(await page.getByRole("button", { name: "Save" }).getAttribute("data-dirty"), null);

    // Invalid JSON disables saving and shows its error; the saved text back makes the page clean.
    await page.getByRole("tab", { name: "Advanced JSON" }).click();
    const json = page.getByRole("textbox", { name: "Advanced JSON" });
    const savedText = await json.inputValue();
    await json.fill('{"rules": 3}');
    await page.getByText("rules must be an array").first().waitFor();
    assert.equal(await page.getByRole("button", { name: "Save" }).isDisabled(), true);
    await json.fill(savedText);
    await page.waitForFunction(() => !document.querySelector("[data-dirty]"));
    await page.getByRole("tab", { name: "Visual editor" }).click();

    await shoot(bench, "approval-policy", async () => {
      await openPage(page, bench.consoleURL, "/app/approval-policy", "[data-testid=policy-rules]");
    });
  },
  { timeout: 150_000 },
);
