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
import {
  benchTest,
  closeBrowser,
  presetSignIn,
  serverSetLanguage,
  serverToken,
  type Bench,
} from "../fixtures/bench.ts";
import { openSignedInPage } from "../fixtures/console-navigation.ts";
import { closeToasts } from "../fixtures/page-parts.ts";
import { SCREENS_DIR } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";
const VIEW_PREFIX = "orvane.work-orchestration.ui.v3.";

const openPage = (page: Page, consoleURL: string) =>
  openSignedInPage(page, consoleURL, "/app/work-orchestration", "[data-testid=work-group-editor]");

const cards = (page: Page) => page.locator("[data-testid=agent-card]");
const card = (page: Page, title: string) => cards(page).filter({ hasText: title }).first();
const edges = (page: Page) => page.locator(".react-flow__edge");
const editor = (page: Page) => page.locator("[data-testid=work-group-editor]");
const toast = (page: Page, text: RegExp) =>
  page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor({ timeout: 20_000 });

async function api(bench: Bench, path: string, method = "GET", body?: unknown) {
  const res = await fetch(`${bench.serverURL}/api/v1${path}`, {
    method,
    headers: { Authorization: `Bearer ${await serverToken(bench)}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

const setLanguage = serverSetLanguage;

async function menuAction(page: Page, title: string, item: RegExp) {
  await card(page, title).click({ button: "right" });
  const menu = page.locator("[data-testid=agent-context-menu]");
  await menu.waitFor();
  await menu.getByRole("menuitem", { name: item }).click();
  await menu.waitFor({ state: "detached" });
}

// Toasts stand at the top right, over the editor's header: close them first, as a user would.
const clearToasts = closeToasts;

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

// Drags from one point to another in small steps, as a pointer would.
async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
}

const centre = async (locator: ReturnType<Page["locator"]>) => {
  const box = await locator.boundingBox();
  assert.ok(box, "the element is drawn");
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

const storedView = (page: Page, key: string) =>
  page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key) as Promise<{
    overrides: Record<string, { title?: string }>;
    positions: Record<string, { x: number; y: number }>;
  } | null>;

benchTest(
  "work orchestration: connect by dragging, delete keys, the edit sheet, stale local entries, group deletion",
  async (bench) => {
    const { page } = bench;
    await page.setViewportSize({ width: 1400, height: 900 });
    await presetSignIn(bench);
    await setLanguage(bench, "en-US");
    await bench.control("workgroups/seed", { title: "Other group", agents: 1 });
    const seeded = await bench.control("workgroups/seed", { title: "Pipeline", agents: 2, edges: "none" });
    const groupId: string = seeded.work_group.work_group_id;
    const reviewerId: string = seeded.agents.agents.find(
      (a: { agent_definition: { current_role: { role_name: string } } | null }) =>
        a.agent_definition?.current_role.role_name === "Code reviewer",
    ).agent_id;
    await openPage(page, bench.consoleURL);
    await page.getByTestId("work-group-title").getByText("Pipeline").waitFor();
    await cards(page).nth(2).waitFor();
    assert.equal(await edges(page).count(), 0);
    await clearToasts(page);
    await page.getByRole("button", { name: "Orchestration", exact: true }).click();
    await page.getByTestId("version-badge").getByText("Draft").waitFor();

    // Connect by dragging from the pending source's handle onto the target card.
    await menuAction(page, "Researcher", /Create connection/);
    await toast(page, /Now choose the agent to connect to/);
    const handle = card(page, "Researcher").locator(".react-flow__handle.source");
    await drag(page, await centre(handle), await centre(card(page, "Code reviewer")));
    await toast(page, /Connected Researcher to Code reviewer/);
    const connection = page.locator('.react-flow__edge[aria-label="Connection from Researcher to Code reviewer"]');
    // a straight connection's box has no width, which the driver counts as hidden
    await connection.waitFor({ state: "attached" });

    // Backspace on a selected card leaves it (cards leave only through the menu); on a selected
    // connection it deletes the connection on the server.
    await clearToasts(page);
    await card(page, "Code reviewer").click();
    await page.keyboard.press("Backspace");
    const middle = await centre(connection);
    await page.mouse.click(middle.x, middle.y);
    await editor(page).getByRole("button", { name: "Delete connection" }).waitFor();
    await page.keyboard.press("Backspace");
    await connection.waitFor({ state: "detached", timeout: 20_000 });
    assert.equal(await cards(page).count(), 3);
    const afterKey = (await api(bench, "/workgroups")).body.payload.find(
      (o: { work_group: { work_group_id: string } }) => o.work_group.work_group_id === groupId,
    );
    assert.deepEqual(afterKey.draft_edges.edges, [], "the connection is gone from the draft");

    // The edit sheet changes the card on this device only: a blank name cannot be saved, production
    // mode and the server keep the definition's name.
    await menuAction(page, "Code reviewer", /Edit agent/);
    const sheet = page.locator("[data-testid=edit-agent-sheet]");
    const roleName = sheet.locator('input[name="role-name"]');
    assert.equal(await roleName.inputValue(), "Code reviewer");
    await roleName.fill("  ");
    assert.equal(await sheet.getByRole("button", { name: "Save" }).isDisabled(), true);
    await roleName.fill("Local reviewer <i>x</i>");
    await sheet.getByRole("button", { name: "Save" }).click();
    await sheet.waitFor({ state: "detached" });
    await card(page, "Local reviewer <i>x</i>").waitFor();
    const viewKey = (await storedViews(page)).find((k) => k.endsWith(`.${groupId}`));
    assert.ok(viewKey, "the group's local view is stored");
    await page.waitForFunction(
      ([key, id]) => JSON.parse(localStorage.getItem(key) ?? "{}").overrides?.[id]?.title === "Local reviewer <i>x</i>",
      [viewKey, reviewerId],
    );
    const overview = (await api(bench, "/workgroups")).body.payload.find(
      (o: { work_group: { work_group_id: string } }) => o.work_group.work_group_id === groupId,
    );
    assert.ok(
      overview.draft_agents.agents.some(
        (a: { agent_definition: { current_role: { role_name: string } } | null }) =>
          a.agent_definition?.current_role.role_name === "Code reviewer",
      ),
      "the server's agent keeps its name",
    );
    await clearToasts(page);
    await page.getByRole("button", { name: "Production", exact: true }).click();
    await card(page, "Code reviewer").waitFor();
    assert.equal(await cards(page).filter({ hasText: "Local reviewer" }).count(), 0);
    await page.getByRole("button", { name: "Orchestration", exact: true }).click();
    await card(page, "Local reviewer <i>x</i>").waitFor();

    // Move both workers, delete the edited one and publish: the local view drops the deleted agent's
    // position and edit once no version shown here has it any more, and keeps the other's position.
    for (const title of ["Researcher", "Local reviewer"]) {
      const from = await centre(card(page, title));
      await drag(page, from, { x: from.x + 180, y: from.y + 30 });
    }
    await page.waitForFunction(
      ([key, id]) =>
        Object.keys(JSON.parse(localStorage.getItem(key) ?? "{}").positions ?? {}).length === 2 &&
        id in JSON.parse(localStorage.getItem(key) ?? "{}").positions,
      [viewKey, reviewerId],
    );
    await menuAction(page, "Local reviewer", /Delete agent/);
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=agent-card]").length === 2);
    await clearToasts(page);
    await editor(page).getByRole("button", { name: "Publish" }).click();
    await toast(page, /The orchestration was published/);
    await page.waitForFunction(
      ([key, id]) => {
        const view = JSON.parse(localStorage.getItem(key) ?? "{}");
        return !(id in (view.positions ?? {})) && !(id in (view.overrides ?? {}));
      },
      [viewKey, reviewerId],
    );
    const kept = await storedView(page, viewKey);
    assert.equal(Object.keys(kept?.positions ?? {}).length, 1, "the other worker's position stays");

    // Deleting the group removes it and its local view; the other group opens.
    await clearToasts(page);
    await page.getByRole("button", { name: "Delete Pipeline" }).click();
    const confirm = page.locator("[data-testid=delete-work-group-dialog]");
    await confirm.getByRole("button", { name: "Delete" }).click();
    await toast(page, /Work orchestration deleted/);
    await page.getByTestId("work-group-title").getByText("Other group").waitFor();
    assert.equal(await page.getByRole("button", { name: "Delete Pipeline" }).count(), 0);
    assert.equal(await storedView(page, viewKey), null, "the group's local view is removed");
    const left = (await api(bench, "/workgroups")).body.payload.map(
      (o: { work_group: { title: string } }) => o.work_group.title,
    );
    assert.deepEqual(left, ["Other group"]);
  },
  { timeout: 240_000 },
);

benchTest(
  "work orchestration: a large group puts only the cards in view into the document, with every arrow from them",
  async (bench) => {
    const { page } = bench;
    await page.setViewportSize({ width: 1400, height: 900 });
    // the most cards the document ever held, counted from before the console's first render
    await bench.context.addInitScript(() => {
      if (window.top !== window) return;
      const w = window as unknown as { mostCards: number };
      w.mostCards = 0;
      new MutationObserver(() => {
        w.mostCards = Math.max(w.mostCards, document.querySelectorAll("[data-testid=agent-card]").length);
      }).observe(document, { childList: true, subtree: true });
    });
    await presetSignIn(bench);
    await setLanguage(bench, "en-US");
    const workers = 60;
    await bench.control("workgroups/seed", { title: "Large group", agents: workers, edges: "fan" });
    await openPage(page, bench.consoleURL);
    await page.getByText(`${workers + 1} Agent`).waitFor();
    // the management card sits at the top and its arrows run to every worker, most of them below
    // the view: each arrow is drawn, also to the cards not in the document
    await page.waitForFunction((n) => document.querySelectorAll(".react-flow__edge").length === n, workers);
    const inDocument = await cards(page).count();
    assert.ok(inDocument > 1 && inDocument < workers / 2, `${inDocument} cards in the document`);
    const most = await page.evaluate(() => (window as unknown as { mostCards: number }).mostCards);
    assert.ok(most < workers / 2, `the document held ${most} of ${workers + 1} cards at one time`);
  },
  { timeout: 120_000 },
);
