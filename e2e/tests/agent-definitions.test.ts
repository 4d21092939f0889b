// Agents against the dev server: the list with its public switch and counts, a name with markup
// shown as text, copying a public agent as a personal one (and reopening that copy instead of a
// second one), the form's checks (blank name, provider policy that is not an object), edit, save,
// and the saved agent found again after the console is reloaded. Screenshots in both languages and
// colour modes.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, type Bench, serverGet, serverSetLanguage } from "../fixtures/bench.ts";
import { openSignedInPage } from "../fixtures/console-navigation.ts";
import { rowBy, toast } from "../fixtures/page-parts.ts";
import { shootSignedInVariants } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

const openAgents = (page: Page, consoleURL: string) =>
  openSignedInPage(page, consoleURL, "/app/agent-definitions", "tr[data-agent-definition-id]");

const row = (page: Page, id: string) => rowBy(page, "agent-definition-id", id);
const drawer = (page: Page) => page.locator("[data-testid=agent-editor-drawer]");

interface ServerAgent {
  id: string;
  visibility: string;
  owner_user_id: string;
  source_agent_definition_id: string;
  current_role: { role_name: string; role_brief: string };
  llm_policy: Record<string, unknown>;
}

async function serverAgents(bench: Bench): Promise<ServerAgent[]> {
  return serverGet(bench, "/experts");
}

async function shoot(bench: Bench, name: string, reopen: () => Promise<void>) {
  if (!screens) return;
  await shootSignedInVariants(
    bench,
    async () => {
      await openAgents(bench.page, bench.consoleURL);
      await reopen();
    },
    name,
  );
}

benchTest("agents: list, copy a public agent, form checks, edit, save and find it after a reload", async (bench) => {
  const { page } = bench;
  const dialogs: string[] = [];
  page.on("dialog", (d) => {
    dialogs.push(d.message());
    void d.dismiss();
  });
  await presetSignIn(bench);
  await serverSetLanguage(bench, "en-US");
  await openAgents(page, bench.consoleURL);

  // Three public agents; the one whose name holds markup shows it as text.
  await row(page, "agent-researcher").waitFor();
  const markupName = await row(page, "agent-markup").locator("td").first().innerText();
  assert.match(markupName, /<b>Bold<\/b> <img src=x onerror=alert\(1\)>/);
  assert.equal(await row(page, "agent-markup").locator("b, img").count(), 0);
  await page.getByText("Personal 0").waitFor();
  await page.getByText("Public 3").waitFor();

  // With public agents hidden and no personal ones, the filter-empty state shows.
  await page.getByRole("switch", { name: "Show public agents" }).click();
  await page.getByText("No agent matches the search or the filter.").waitFor();
  await page.getByRole("switch", { name: "Show public agents" }).click();

  // Copy the researcher: the drawer opens as a copy filled from the public agent.
  await row(page, "agent-researcher").getByRole("button", { name: "Copy and edit" }).click();
  await drawer(page).getByText("Copy as personal agent").waitFor();
  const name = drawer(page).locator('input[name="role-name"]');
  assert.equal(await name.inputValue(), "Researcher");

  // A blank name disables save; a policy that is not an object is refused and not kept.
  await name.fill("   ");
  assert.equal(await drawer(page).getByRole("button", { name: "Save" }).isDisabled(), true);
  await name.fill("My <i>researcher</i>");
  await drawer(page).getByRole("button", { name: "Advanced settings" }).click();
  const policy = drawer(page).locator('textarea[name="llm-policy"]');
  await policy.fill('{"temperature": 0.3}');
  await policy.fill("[1, 2]");
  await drawer(page).getByText("The JSON must be an object").waitFor();
  await drawer(page).locator('textarea[name="role-brief"]').fill("Finds sources.\nWrites a summary.");
  await drawer(page).getByRole("button", { name: "Save" }).click();
  await toast(page, /Agent created/);
  await drawer(page).waitFor({ state: "detached" });

  const saved = (await serverAgents(bench)).filter((a) => a.owner_user_id !== "");
  assert.equal(saved.length, 1);
  assert.equal(saved[0].source_agent_definition_id, "agent-researcher");
  assert.equal(saved[0].current_role.role_name, "My <i>researcher</i>");
  assert.deepEqual(saved[0].llm_policy, { temperature: 0.3 }, "the last valid policy is saved");
  const copyId = saved[0].id;
  await row(page, copyId).waitFor();
  await page.getByText("Personal 1").waitFor();

  // Copying the researcher again opens the existing copy for editing.
  await row(page, "agent-researcher").getByRole("button", { name: "Copy and edit" }).click();
  await drawer(page).getByText("Edit agent").waitFor();
  assert.equal(await drawer(page).locator('input[name="role-name"]').inputValue(), "My <i>researcher</i>");
  await drawer(page).locator('input[name="role-name"]').fill("Research lead");
  await drawer(page).getByRole("button", { name: "Save" }).click();
  await toast(page, /Agent updated/);
  await drawer(page).waitFor({ state: "detached" });

  // After a reload the edited agent is listed under its new name, still one personal agent.
  await openAgents(page, bench.consoleURL);
  await row(page, copyId).getByText("Research lead").waitFor();
  await page.getByText("Personal 1").waitFor();
  assert.equal((await serverAgents(bench)).filter((a) => a.owner_user_id !== "").length, 1);

  // Search finds the agent by its prompt.
  await page.locator('input[type="search"]').fill("writes a summary");
  await row(page, copyId).waitFor();
  await row(page, "agent-reviewer").waitFor({ state: "detached" });
  await page.locator('input[type="search"]').fill("");
  assert.deepEqual(dialogs, [], "no script from a name ran");

  await shoot(bench, "agents", async () => undefined);
  await shoot(bench, "agents-editor", async () => {
    await row(page, copyId).getByRole("button", { name: /编辑|Edit/ }).click();
    await drawer(page).getByRole("button", { name: /高级设置|Advanced settings/ }).click();
  });
}, { timeout: 150_000 });
