// The session sidebar and the session list page against the dev server: rename (blank and 10 KB
// titles refused before any call) and delete from the sidebar, deleting the open session, a stored
// snapshot of another user or a broken one, 2,000 sessions drawn a window at a time and paged on
// scroll, grouping into projects, a new expert session, the Advanced settings drawer, and the
// management page. Screenshots in both languages and colour modes.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, serverToken, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openConsole } from "../fixtures/console-navigation.ts";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { SCREENS_DIR, shootAllVariants, type ScreenLocale } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

interface WireSession {
  id: string;
  name: string;
  purpose?: string;
}

async function api(bench: Bench, path: string, body?: unknown): Promise<any> {
  const res = await fetch(`${bench.serverURL}/api/v1${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${await serverToken(bench)}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await res.json()).payload;
}

const serverSessions = async (bench: Bench): Promise<WireSession[]> => api(bench, "/sessions");

async function openWorkspace(bench: Bench): Promise<Page> {
  const { page } = bench;
  await openConsole(page, bench.consoleURL, "/app");
  await page.waitForURL((url) => url.searchParams.has("sessionId"));
  await page.locator("[data-slot=session-sidebar]").waitFor();
  return page;
}

const sidebar = (page: Page) => page.locator("[data-slot=session-sidebar]");
const row = (page: Page, name: string) =>
  sidebar(page).locator("[data-slot=session-row]").filter({ has: page.getByRole("button", { name, exact: true }) });
const toast = (page: Page, text: RegExp) => page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();

async function openMenu(page: Page, name: string) {
  await row(page, name).first().click({ button: "right" });
  await page.locator("[data-slot=session-context-menu]").waitFor();
}

/** Screenshots of what is open now (a dialog, a drawer) in the page's language, light and dark. */
async function shootModes(page: Page, name: string): Promise<void> {
  mkdirSync(SCREENS_DIR, { recursive: true });
  const locale = await page.getAttribute("html", "lang");
  for (const scheme of ["light", "dark"] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.waitForFunction((dark) => document.documentElement.classList.contains("dark") === dark, scheme === "dark");
    await page.waitForTimeout(150);
    await page.screenshot({ path: join(SCREENS_DIR, `${name}-${locale}-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: "light" });
}

/** Changes the console language through the user's reply language on the server, then reopens. */
const switchLocaleBy = (bench: Bench, reopen: () => Promise<void>) => async (page: Page, locale: ScreenLocale) => {
  if ((await page.getAttribute("html", "lang")) === locale) return;
  await api(bench, "/me/preferences", { response_language_mode: locale === "zh-CN" ? "zh" : "en" });
  await page.evaluate((value) => localStorage.setItem("orvane.console.locale:v1", value), locale);
  await reopen();
  await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
};

benchTest("rename and delete from the sidebar, including the open session", async (bench) => {
  await presetSignIn(bench);
  const alpha: WireSession = await bench.control("sessions/sub", { name: "Alpha" });
  await bench.control("sessions/sub", { name: "Keep me" });
  const page = await openWorkspace(bench);
  await row(page, "Alpha").waitFor();

  // Rename: blank and 10 KB titles are refused before any call.
  await openMenu(page, "Alpha");
  await page.getByRole("menuitem", { name: /重命名|Rename/ }).click();
  const dialog = page.locator("[data-testid=rename-session-dialog]");
  const field = dialog.locator("input");
  assert.equal(await field.inputValue(), "Alpha");
  const save = dialog.getByRole("button", { name: /保存|Save/ });
  await field.fill("   ");
  assert.equal(await save.isDisabled(), true);
  let renameCalls = 0;
  page.on("request", (request) => {
    if (request.url().includes("/name") && request.method() === "POST") renameCalls += 1;
  });
  await field.fill("x".repeat(10 * 1024));
  await save.click();
  await dialog.getByRole("alert").waitFor();
  assert.equal(renameCalls, 0);
  await field.fill("  Beta  ");
  await save.click();
  await dialog.waitFor({ state: "detached" });
  await row(page, "Beta").waitFor();
  assert.equal((await serverSessions(bench)).find((s) => s.id === alpha.id)?.name, "Beta");
  assert.equal(renameCalls, 1);

  // The main session has no rename; copying its identifier works.
  const mainRow = sidebar(page).locator("[data-slot=session-row]").first();
  await mainRow.click({ button: "right" });
  const menu = page.locator("[data-slot=session-context-menu]");
  await menu.waitFor();
  assert.equal(await menu.getByRole("menuitem", { name: /重命名|Rename/ }).count(), 0);
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });

  // Delete the open session: the main session opens instead.
  await row(page, "Beta").getByRole("button", { name: "Beta", exact: true }).click();
  await page.waitForURL((url) => url.searchParams.get("sessionId") === alpha.id);
  await openMenu(page, "Beta");
  await page.getByRole("menuitem", { name: /删除|Delete/ }).click();
  const confirm = page.locator("[data-testid=delete-session-dialog]");
  await confirm.getByText("Beta").waitFor();
  await confirm.getByRole("button", { name: /删除|Delete/ }).click();
  await toast(page, /会话已删除|Session deleted/);
  await page.waitForURL((url) => !!url.searchParams.get("sessionId") && url.searchParams.get("sessionId") !== alpha.id);
  await row(page, "Beta").waitFor({ state: "detached" });
  const left = await serverSessions(bench);
  assert.equal(left.some((s) => s.id === alpha.id), false);
  const main = left.find((s) => (s as { session_type?: string }).session_type === "main");
  assert.equal(new URL(page.url()).searchParams.get("sessionId"), main?.id);
  await row(page, "Keep me").waitFor();
  assert.deepEqual(bench.pageErrors, []);
});

benchTest("a stored snapshot of another user, or a broken one, is never shown", async (bench) => {
  await presetSignIn(bench);
  await bench.control("sessions/sub", { name: "Real one" });
  const page = await openWorkspace(bench);
  await row(page, "Real one").waitFor();
  const key = await page.waitForFunction(() =>
    Object.keys(localStorage).find((k) => k.startsWith("orvane.web.sessions_snapshot.v2.")),
  );
  const snapshotKey = (await key.jsonValue()) as string;
  const userID = decodeURIComponent(snapshotKey.slice("orvane.web.sessions_snapshot.v2.".length));
  const ghost = { id: "abc123", name: "Ghost session", can_delete: true, session_type: "sub" };
  // The lists are held back until each case has looked at what the snapshot gave.
  let release: () => void = () => {};
  let gate = Promise.resolve();
  await page.route(/\/api\/v1\/sessions(\/page)?(\?.*)?$/, async (route) => {
    await gate;
    await route.continue().catch(() => undefined);
  });
  const cases = [
    { name: "the user's own", text: JSON.stringify({ principalID: userID, version: 2, value: [ghost] }), shown: true },
    { name: "another user's", text: JSON.stringify({ principalID: "someone-else", version: 2, value: [ghost] }), shown: false },
    { name: "another version", text: JSON.stringify({ principalID: userID, version: 1, value: [ghost] }), shown: false },
    { name: "broken", text: '{"principalID": "broken', shown: false },
  ];
  for (const { name, text, shown } of cases) {
    gate = new Promise((done) => (release = done));
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [snapshotKey, text]);
    await openConsole(page, bench.consoleURL, "/app");
    await sidebar(page).waitFor();
    if (shown) await row(page, "Ghost session").waitFor();
    else {
      await sidebar(page).getByText(/正在加载会话|Loading sessions/).waitFor();
      assert.equal(await page.getByText("Ghost session").count(), 0, name);
    }
    release();
    await row(page, "Real one").waitFor({ timeout: 30_000 });
    await row(page, "Ghost session").waitFor({ state: "detached" });
  }
  await page.unroute(/\/api\/v1\/sessions(\/page)?(\?.*)?$/);
  assert.deepEqual(bench.pageErrors, []);
});

benchTest(
  "2,000 sessions: a window of rows is drawn, scrolling loads more pages, a search finds one",
  async (bench) => {
    await presetSignIn(bench);
    await bench.control("sessions/bulk", { count: 2000, prefix: "Bulk" });
    const page = await openWorkspace(bench);
    await row(page, "Bulk 2000").waitFor();
    const drawn = () => sidebar(page).locator("[data-slot=session-row]").count();
    const listed = () =>
      sidebar(page).locator("[role=list]").evaluate((list) => Number(list.getAttribute("data-row-count")));
    assert.ok((await drawn()) <= 40, `drawn rows ${await drawn()}`);
    const first = await listed();
    const scroller = sidebar(page).locator("[data-slot=session-sidebar-scroller]");
    for (let i = 0; i < 4; i++) {
      const before = await listed();
      await scroller.evaluate((node) => node.scrollTo(0, node.scrollHeight));
      await page.waitForFunction(
        (n) => Number(document.querySelector("[data-slot=session-sidebar] [role=list]")?.getAttribute("data-row-count")) > n,
        before,
        { timeout: 20_000 },
      );
    }
    assert.ok((await listed()) >= first + 80, `rows listed ${await listed()}`);
    assert.ok((await drawn()) <= 40, `drawn rows after scrolling ${await drawn()}`);

    await sidebar(page).getByRole("searchbox").fill("Bulk 1234");
    await row(page, "Bulk 1234").waitFor();
    await page.waitForFunction(
      () => document.querySelectorAll("[data-slot=session-sidebar] [role=list] [data-slot=session-row]").length === 1,
    );
    await sidebar(page).getByRole("searchbox").fill("no session has this name");
    await sidebar(page).getByText(/没有匹配的会话|No matching sessions/).waitFor();
    assert.deepEqual(bench.pageErrors, []);
  },
  { timeout: 240_000 },
);

benchTest(
  "projects fold into folders; a new chat is run by the chosen expert; capabilities are edited and saved",
  async (bench) => {
    await presetSignIn(bench);
    const [root] = (await bench.control("sessions/bulk", { count: 1, purpose: "project", prefix: "Launch" })).ids;
    await bench.control("sessions/bulk", { count: 2, purpose: "project", prefix: "Launch task", parent_session_id: root });
    await bench.control("sessions/bulk", { count: 1, purpose: "connector", prefix: "Mail bridge" });
    await bench.control("sessions/sub", { name: "Notes" });
    const page = await openWorkspace(bench);
    await row(page, "Launch task 2").waitFor();
    const order = await sidebar(page)
      .locator("[role=list] [data-slot=session-row], [role=list] [data-slot=session-group]")
      .evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-group") ?? n.textContent?.trim()));
    assert.deepEqual(order, ["session", "Notes", "project", "Launch 1", "Launch task 2", "Launch task 1", "connector", "Mail bridge 1"]);
    // The folder closes and opens.
    await row(page, "Launch 1").getByRole("button", { name: /收起|Collapse/ }).click();
    await row(page, "Launch task 1").waitFor({ state: "detached" });
    await row(page, "Launch 1").getByRole("button", { name: /展开|Expand/ }).click();
    await row(page, "Launch task 1").waitFor();
    if (screens) await shootAllVariants(page, "session-sidebar", switchLocaleBy(bench, async () => void (await openWorkspace(bench))));

    // New chat: no expert picked and no name typed: the first expert, and "<expert> session".
    await sidebar(page).getByRole("button", { name: /新对话|New chat/ }).click();
    const dialog = page.locator("[data-testid=expert-session-dialog]");
    await dialog.locator("[data-expert-id]").first().waitFor();
    const experts = await dialog.locator("[data-expert-id]").evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-expert-id")));
    assert.equal(await dialog.locator("[data-expert-id][aria-checked=true]").getAttribute("data-expert-id"), experts[0]);
    await dialog.getByRole("searchbox").fill("code review");
    await dialog.locator('[data-expert-id="agent-reviewer"]').click();
    if (screens) {
      // Both languages: the dialog again after the console reopens in English.
      await shootModes(page, "expert-session-dialog");
      await dialog.getByRole("button", { name: /取消|Cancel/ }).click();
      await switchLocaleBy(bench, async () => void (await openWorkspace(bench)))(page, "en-US");
      await sidebar(page).getByRole("button", { name: "New chat" }).click();
      await dialog.getByRole("searchbox").fill("code review");
      await dialog.locator('[data-expert-id="agent-reviewer"]').click();
      await shootModes(page, "expert-session-dialog");
    }
    await dialog.getByRole("button", { name: /创建会话|Create session/ }).click();
    await dialog.waitFor({ state: "detached" });
    await page.waitForFunction(() => new URL(location.href).searchParams.get("sessionId"));
    const created = (await serverSessions(bench)).find((s) => s.name.startsWith("Code reviewer"));
    assert.ok(created, "the new session is on the server");
    await page.waitForURL((url) => url.searchParams.get("sessionId") === created.id);
    await row(page, created.name).waitFor();

    // Advanced settings of the new session.
    await page.locator("[data-slot=capability-button]").click();
    const drawer = page.locator("[data-testid=session-capability-drawer]");
    const prompt = drawer.getByRole("textbox", { name: /智能体提示词|Agent prompt/ });
    await prompt.waitFor();
    assert.match(await prompt.inputValue(), /Reviews a change/);
    await prompt.fill("p".repeat(20_000));
    assert.equal((await prompt.inputValue()).length, 16384);
    await prompt.fill("Answer in one line.");
    const policy = drawer.getByRole("textbox", { name: /供应商策略|Provider Policy/ });
    await policy.fill("[]");
    await drawer.getByRole("button", { name: /^(保存|Save)$/ }).click();
    await drawer.getByText(/必须是 JSON 对象|must be a JSON object/).waitFor();
    await policy.fill('{"temperature": 0.3}');
    await drawer.locator("[data-slot=chosen-tools]").getByRole("button", { name: /选择|Select/ }).click();
    const picker = page.locator("[data-testid=resource-picker-dialog]");
    const firstTool = picker.locator("[data-item-id]").first();
    await firstTool.waitFor();
    const toolId = await firstTool.getAttribute("data-item-id");
    await firstTool.click();
    await picker.getByRole("button", { name: /使用这些工具|Use these tools/ }).click();
    await drawer.locator(`[data-chip-id="${toolId}"]`).waitFor();
    if (screens) await shootModes(page, "session-capabilities");
    await drawer.getByRole("button", { name: /^(保存|Save)$/ }).click();
    await drawer.waitFor({ state: "detached" });
    const meta = await api(bench, `/sessions/${created.id}/meta`);
    assert.equal(meta.agent_definition.current_role.role_brief, "Answer in one line.");
    assert.deepEqual(meta.llm_policy, { temperature: 0.3 });
    assert.deepEqual(meta.selected_tool_ids, [toolId]);
    if (screens) {
      // The saved settings, in the other language.
      const other = (await page.getAttribute("html", "lang")) === "en-US" ? "zh-CN" : "en-US";
      await switchLocaleBy(bench, async () => void (await openWorkspace(bench)))(page, other);
      await row(page, created.name).getByRole("button", { name: created.name, exact: true }).click();
      await page.waitForURL((url) => url.searchParams.get("sessionId") === created.id);
      await page.locator("[data-slot=capability-button]").click();
      await drawer.locator(`[data-chip-id="${toolId}"]`).waitFor();
      await shootModes(page, "session-capabilities");
    }
    assert.deepEqual(bench.pageErrors, []);
  },
  { timeout: 300_000 },
);

benchTest(
  "the session list page: search, page size, paging, delete and a new agent session",
  async (bench) => {
    await presetSignIn(bench);
    await bench.control("sessions/bulk", { count: 45, prefix: "Listed" });
    const page = bench.page;
    const reopen = async () => {
      await openConsole(page, bench.consoleURL, "/app");
      await page.getByRole("button", { name: "demo" }).click();
      await page.getByRole("menuitem", { name: /设置|Settings/ }).click();
      await page.locator("nav").first().waitFor();
      await navigateInPage(page, "/app/session-list");
      await page.locator("[data-testid=session-list-page] tr[data-session-id]").first().waitFor();
    };
    await reopen();
    const listPage = page.locator("[data-testid=session-list-page]");
    const rows = listPage.locator("tr[data-session-id]");
    const footer = listPage.locator("[data-slot=session-list-footer]");
    assert.equal(await rows.count(), 20);
    await footer.getByText(/46/).waitFor();
    await listPage.getByRole("combobox", { name: /每页条数|Page size/ }).selectOption("50");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=session-list-page] tr[data-session-id]").length === 46);
    await listPage.getByRole("combobox", { name: /每页条数|Page size/ }).selectOption("20");
    await footer.getByRole("button", { name: /下一页|Next page/ }).click();
    await footer.getByText(/2 \/ 3/).waitFor();
    await listPage.getByRole("searchbox").fill("Listed 7");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=session-list-page] tr[data-session-id]").length === 1);
    await footer.getByText(/1 \/ 1/).waitFor();
    if (screens) await shootAllVariants(page, "session-list-page", switchLocaleBy(bench, reopen));

    // Delete from the table.
    await listPage.getByRole("searchbox").fill("Listed 7");
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=session-list-page] tr[data-session-id]").length === 1);
    await footer.getByText(/1 \/ 1/).waitFor();
    await listPage.locator("tr", { hasText: "Listed 7" }).getByRole("button", { name: /删除|Delete/ }).click();
    await page.locator("[data-testid=delete-session-dialog]").getByRole("button", { name: /删除|Delete/ }).click();
    await toast(page, /会话已删除|Session deleted/);
    await listPage.getByText(/没有匹配|No matches/).first().waitFor();
    assert.equal((await serverSessions(bench)).some((s) => s.name === "Listed 7"), false);

    // A new agent session opens the workspace on it.
    await listPage.getByRole("button", { name: /新建智能体会话|New agent session/ }).click();
    const dialog = page.locator("[data-testid=expert-session-dialog]");
    await dialog.locator("[data-expert-id]").first().waitFor();
    await dialog.getByRole("textbox", { name: /会话名称|Session name/ }).fill("From the list page");
    await dialog.getByRole("button", { name: /创建会话|Create session/ }).click();
    await toast(page, /智能体会话已创建|Agent session created/);
    const created = (await serverSessions(bench)).find((s) => s.name === "From the list page");
    assert.ok(created);
    await page.waitForURL((url) => url.pathname === "/app/sessions" && url.searchParams.get("sessionId") === created.id);
    assert.deepEqual(bench.pageErrors, []);
  },
  { timeout: 300_000 },
);
