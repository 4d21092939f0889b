// Work orchestration against the dev server: a seeded work group (a title with markup shown as
// text), orchestration mode opening a draft, agents added from a definition and as a temporary
// agent, connections by the context menu (self and duplicate connections refused), a connection
// deleted, publishing, a publish another window made first, a moved card kept in the local view
// across a reload, a corrupt local view dropped, history mode, rename, and the local views removed
// at sign-out. Screenshots in both languages and colour modes.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openConsole } from "../fixtures/console-navigation.ts";
import { SCREENS_DIR } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";
const VIEW_PREFIX = "orvane.work-orchestration.ui.v3.";

async function openPage(page: Page, consoleURL: string) {
  await openConsole(page, consoleURL, "/app");
  await page.getByRole("button", { name: "demo" }).click();
  await page.getByRole("menuitem", { name: /设置|Settings/ }).click();
  await page.locator("nav").first().waitFor();
  await navigateInPage(page, "/app/work-orchestration");
  await page.locator("[data-testid=work-group-editor]").waitFor();
}

const cards = (page: Page) => page.locator("[data-testid=agent-card]");
const card = (page: Page, title: string) => cards(page).filter({ hasText: title }).first();
const edges = (page: Page) => page.locator(".react-flow__edge");
const editor = (page: Page) => page.locator("[data-testid=work-group-editor]");
const toast = (page: Page, text: RegExp) =>
  page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor({ timeout: 20_000 });

async function apiToken(bench: Bench): Promise<string> {
  const res = await fetch(`${bench.serverURL}/api/v1/auth/token`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ grant_type: "password", username: "demo", password: "orvane-demo" }),
  });
  return (await res.json()).payload.access_token;
}

async function api(bench: Bench, path: string, method = "GET", body?: unknown) {
  const res = await fetch(`${bench.serverURL}/api/v1${path}`, {
    method,
    headers: { Authorization: `Bearer ${await apiToken(bench)}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

async function setLanguage(bench: Bench, locale: "zh-CN" | "en-US") {
  await api(bench, "/me/preferences", "POST", { response_language_mode: locale === "zh-CN" ? "zh" : "en" });
}

async function menuAction(page: Page, title: string, item: RegExp) {
  await card(page, title).click({ button: "right" });
  const menu = page.locator("[data-testid=agent-context-menu]");
  await menu.waitFor();
  await menu.getByRole("menuitem", { name: item }).click();
  await menu.waitFor({ state: "detached" });
}

// Toasts stand at the top right, over the editor's header, and stay while the pointer rests on them:
// close them and move the pointer away first, as a user would.
async function clearToasts(page: Page) {
  for (const close of await page.locator("[data-sonner-toast] [data-close-button]").all()) {
    await close.click({ timeout: 2_000 }).catch(() => {});
  }
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => !document.querySelector("[data-sonner-toast]"), undefined, { timeout: 20_000 });
}

const storedViews = (page: Page) =>
  page.evaluate((prefix) => Object.keys(localStorage).filter((k) => k.startsWith(prefix)), VIEW_PREFIX);

async function shoot(bench: Bench, name: string, reopen: () => Promise<void>) {
  if (!screens) return;
  const { page } = bench;
  mkdirSync(SCREENS_DIR, { recursive: true });
  for (const locale of ["zh-CN", "en-US"] as const) {
    await setLanguage(bench, locale);
    await openPage(page, bench.consoleURL);
    await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
    await reopen();
    for (const scheme of ["light", "dark"] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForFunction(
        (dark) => document.documentElement.classList.contains("dark") === dark,
        scheme === "dark",
      );
      await page.waitForTimeout(200);
      await page.screenshot({ path: join(SCREENS_DIR, `${name}-${locale}-${scheme}.png`) });
    }
    await page.emulateMedia({ colorScheme: "light" });
  }
}

benchTest(
  "work orchestration: draft, add and connect agents, publish, local view, history, sign-out",
  async (bench) => {
    const { page } = bench;
    const dialogs: string[] = [];
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      void d.dismiss();
    });
    await page.setViewportSize({ width: 1400, height: 900 });
    await presetSignIn(bench);
    await setLanguage(bench, "en-US");
    await bench.control("workgroups/seed", { title: "Older group", agents: 1 });
    const seeded = await bench.control("workgroups/seed", {
      title: "<b>Release</b> flow",
      agents: 2,
      edges: "chain",
      sessions: true,
    });
    const groupId: string = seeded.work_group.work_group_id;
    await openPage(page, bench.consoleURL);

    // The newest group is active; its title with markup is text.
    await page.getByTestId("work-group-title").getByText("<b>Release</b> flow").waitFor();
    assert.equal(await page.locator("[data-testid=work-group-list] b").count(), 0);
    await page.getByText("3 Agent").waitFor();
    await page.getByTestId("version-badge").getByText("v1 Current").waitFor();
    await cards(page).nth(2).waitFor();
    assert.equal(await cards(page).count(), 3);
    assert.equal(await edges(page).count(), 2);

    // Production mode is read-only: the menu offers only the settings.
    await card(page, "Researcher").click({ button: "right" });
    const menu = page.locator("[data-testid=agent-context-menu]");
    await menu.getByRole("menuitem", { name: "View settings" }).waitFor();
    assert.equal(await menu.getByRole("menuitem").count(), 1);
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });

    // Orchestration mode opens a draft.
    await clearToasts(page);
    await page.getByRole("button", { name: "Orchestration", exact: true }).click();
    await page.getByTestId("version-badge").getByText("Draft").waitFor();
    await editor(page).getByRole("button", { name: "Add Agent" }).waitFor();

    // Add an agent from a definition (the first one is preselected).
    await clearToasts(page);
    await editor(page).getByRole("button", { name: "Add Agent" }).click();
    const dialog = page.locator("[data-testid=add-agent-dialog]");
    await dialog.getByRole("button", { name: "Choose an agent" }).getByText("Researcher").waitFor();
    await dialog.getByRole("button", { name: "Choose an agent" }).click();
    await dialog.getByLabel("Search agents").fill("bold");
    assert.equal(await dialog.getByRole("option").count(), 1);
    await dialog.getByRole("option").getByText("<b>Bold</b>", { exact: false }).click();
    await dialog.getByRole("button", { name: "Save" }).click();
    await toast(page, /Agent <b>Bold<\/b> <img src=x onerror=alert\(1\)> added/);
    await dialog.waitFor({ state: "detached" });
    await cards(page).nth(3).waitFor();

    // A temporary agent: a blank name cannot be saved.
    await clearToasts(page);
    await editor(page).getByRole("button", { name: "Add Agent" }).click();
    await dialog.getByRole("button", { name: "Custom temporary agent" }).click();
    await dialog.locator('input[name="role-name"]').fill("   ");
    assert.equal(await dialog.getByRole("button", { name: "Save" }).isDisabled(), true);
    await dialog.locator('input[name="role-name"]').fill("Writer <img src=x onerror=alert(1)>");
    await dialog.getByRole("button", { name: "Save" }).click();
    await toast(page, /Agent Writer <img src=x onerror=alert\(1\)> added/);
    await cards(page).nth(4).waitFor();

    // Connect the new agent to the writer through the context menu.
    await menuAction(page, "<b>Bold</b>", /Create connection/);
    await toast(page, /Now choose the agent to connect to/);
    await card(page, "Writer").click();
    await toast(page, /Connected <b>Bold<\/b> .* to Writer/);
    await page.waitForFunction(() => document.querySelectorAll(".react-flow__edge").length === 3);

    // Self and duplicate connections are refused without a call.
    await menuAction(page, "Writer", /Create connection/);
    await card(page, "Writer").click();
    await toast(page, /cannot be connected to itself/);
    await menuAction(page, "<b>Bold</b>", /Create connection/);
    await card(page, "Writer").click();
    await toast(page, /already connected/);
    assert.equal(await edges(page).count(), 3);

    // The manager cannot be deleted: its menu has no delete item.
    await card(page, "Management agent").click({ button: "right" });
    await menu.getByRole("menuitem", { name: "Create connection" }).waitFor();
    assert.equal(await menu.getByRole("menuitem", { name: "Delete agent" }).count(), 0);
    await page.keyboard.press("Escape");

    // The duplicate check selected the new agent's edge: delete it, then connect again.
    await clearToasts(page);
    await editor(page).getByRole("button", { name: "Delete connection" }).click();
    await page.waitForFunction(() => document.querySelectorAll(".react-flow__edge").length === 2);
    await menuAction(page, "<b>Bold</b>", /Create connection/);
    await card(page, "Writer").click();
    await page.waitForFunction(() => document.querySelectorAll(".react-flow__edge").length === 3);

    // Publish: production mode shows the new version.
    await clearToasts(page);
    await editor(page).getByRole("button", { name: "Publish" }).click();
    await toast(page, /The orchestration was published/);
    await page.getByTestId("version-badge").getByText("v2 Current").waitFor();
    const versions = await api(bench, `/workgroups/${groupId}/versions`);
    assert.deepEqual(
      versions.body.payload.map((v: { version_no: number; status: string }) => [v.version_no, v.status]),
      [
        [2, "active"],
        [1, "archived"],
      ],
    );

    // Another window publishes the next draft first: this window's publish is refused, nothing lost.
    await clearToasts(page);
    await page.getByRole("button", { name: "Orchestration", exact: true }).click();
    await page.getByTestId("version-badge").getByText("Draft").waitFor();
    assert.equal((await api(bench, `/workgroups/${groupId}/publish`, "POST")).status, 200);
    await clearToasts(page);
    await editor(page).getByRole("button", { name: "Publish" }).click();
    await toast(page, /no draft version to publish/);
    assert.equal((await api(bench, `/workgroups/${groupId}/versions`)).body.payload[0].status, "active");

    // Move a card; after a reload it is where it was left.
    await clearToasts(page);
    await page.getByRole("button", { name: "Production", exact: true }).click();
    const writer = card(page, "Writer");
    const before = await writer.boundingBox();
    assert.ok(before);
    await page.mouse.move(before.x + 60, before.y + 20);
    await page.mouse.down();
    await page.mouse.move(before.x + 160, before.y + 120, { steps: 8 });
    await page.mouse.up();
    const movedKey = (await storedViews(page)).find((k) => k.endsWith(`.${groupId}`));
    assert.ok(movedKey, "the group's local view is stored");
    await page.waitForFunction((key) => (localStorage.getItem(key) ?? "").includes('"positions":{"'), movedKey);
    const moved = await writer.boundingBox();
    assert.ok(moved && Math.abs(moved.x - before.x - 100) < 20, "the card followed the pointer");
    await openPage(page, bench.consoleURL);
    await card(page, "Writer").waitFor();
    const reloaded = await card(page, "Writer").boundingBox();
    assert.ok(reloaded && Math.abs(reloaded.x - moved.x) < 3 && Math.abs(reloaded.y - moved.y) < 3);

    // A corrupt local view is dropped: the group still opens with its default layout.
    await page.evaluate((key) => localStorage.setItem(key, "{not json"), movedKey);
    await openPage(page, bench.consoleURL);
    await cards(page).nth(4).waitFor();
    const fresh = await card(page, "Writer").boundingBox();
    assert.ok(fresh && Math.abs(fresh.x - before.x) < 3, "the default position is back");

    // History: the version select switches to the chosen version.
    await editor(page).getByLabel("View a version").selectOption({ label: "v1 History" });
    await page.getByTestId("version-badge").getByText("v1 History").waitFor();
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=agent-card]").length === 3);
    assert.equal(await editor(page).getAttribute("data-mode"), "history");

    // Rename: blank titles cannot be saved; markup stays text.
    await clearToasts(page);
    await page.getByRole("button", { name: "Rename <b>Release</b> flow" }).click();
    const rename = page.locator("[data-testid=rename-work-group-dialog]");
    await rename.getByLabel("Work orchestration name").fill("   ");
    assert.equal(await rename.getByRole("button", { name: "Save" }).isDisabled(), true);
    await rename.getByLabel("Work orchestration name").fill("  Release <i>v2</i>  ");
    await rename.getByRole("button", { name: "Save" }).click();
    await toast(page, /Work orchestration updated/);
    await page.getByTestId("work-group-title").getByText("Release <i>v2</i>").waitFor();
    assert.deepEqual(dialogs, [], "no script from a name ran");

    await shoot(bench, "work-orchestration", async () => {
      await cards(page).nth(4).waitFor();
    });
    await shoot(bench, "work-orchestration-draft", async () => {
      await clearToasts(page);
      await page.getByRole("button", { name: /编排模式|Orchestration/ }).click();
      await cards(page).nth(4).waitFor();
      await card(page, "Writer").click({ button: "right" });
      await page.locator("[data-testid=agent-context-menu]").waitFor();
    });

    // Signing out removes the user's local views.
    await setLanguage(bench, "en-US");
    await openPage(page, bench.consoleURL);
    await page.evaluate(([prefix, id]) => localStorage.setItem(`${prefix}demo-id.${id}`, "{}"), [VIEW_PREFIX, groupId]);
    assert.ok((await storedViews(page)).includes(movedKey), "the group's view is stored before sign-out");
    await clearToasts(page);
    await page.getByTestId("sign-out").click();
    await page.waitForURL((url) => url.pathname === "/login");
    const left = await storedViews(page);
    assert.ok(
      left.every((k) => k.startsWith(`${VIEW_PREFIX}demo-id.`)),
      `only the planted view of another user id remains: ${left.join(", ")}`,
    );
  },
  { timeout: 240_000 },
);
