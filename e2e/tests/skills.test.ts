// Skills against the dev server: the list (own skills first, search, detail, delete with
// confirmation), creation from a zip (with progress, overwrite and a refused archive), from a
// SKILL.md link and from a goal, and the draft file editor: autosave, reopening, a failing server
// and a change made elsewhere.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after } from "node:test";
import JSZip from "jszip";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, serverGet, serverSetLanguage, serverToken, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openSignedInPage } from "../fixtures/console-navigation.ts";
import { closeToasts } from "../fixtures/page-parts.ts";
import { SCREENS_DIR } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";
const DRAFT = "release-checklist-demo";

// The console opens on the sessions workspace; pages below /app show in the settings view.
const openSkills = (page: Page, consoleURL: string) =>
  openSignedInPage(page, consoleURL, "/app/skills", "tr[data-skill-id]");

const rowIds = (page: Page) => page.locator("tr[data-skill-id]").evaluateAll((rows) => rows.map((row) => row.getAttribute("data-skill-id")));
const row = (page: Page, id: string) => page.locator(`tr[data-skill-id="${id}"]`);
const toast = (page: Page, text: RegExp) => page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();

async function serverFile(bench: Bench, id: string, path: string): Promise<string> {
  const token = await serverToken(bench);
  const res = await fetch(`${bench.serverURL}/api/v1/skills/${id}/file?path=${encodeURIComponent(path)}`, { headers: { Authorization: `Bearer ${token}` } });
  return (await res.json()).payload.text;
}

async function serverSkillIds(bench: Bench): Promise<string[]> {
  const token = await serverToken(bench);
  const res = await fetch(`${bench.serverURL}/api/v1/skills`, { headers: { Authorization: `Bearer ${token}` } });
  return ((await res.json()).payload as { skill_id: string }[]).map((s) => s.skill_id);
}

/**
 * Screenshots in both languages and colour modes. A signed-in console takes its language from the
 * user's preference when it loads, so each language is set on the server, the console reloaded and
 * the view reopened by `reopen`.
 */
async function shoot(bench: Bench, name: string, reopen: () => Promise<void>) {
  if (!screens) return;
  const { page } = bench;
  mkdirSync(SCREENS_DIR, { recursive: true });
  for (const locale of ["zh-CN", "en-US"] as const) {
    await serverSetLanguage(bench, locale);
    await openSkills(page, bench.consoleURL);
    await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
    await reopen();
    for (const scheme of ["light", "dark"] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForFunction((dark) => document.documentElement.classList.contains("dark") === dark, scheme === "dark");
      await page.waitForTimeout(200);
      await page.screenshot({ path: join(SCREENS_DIR, `${name}-${locale}-${scheme}.png`) });
    }
    await page.emulateMedia({ colorScheme: "light" });
  }
}

async function zipOf(files: Record<string, string>): Promise<Buffer> {
  const zip = new JSZip();
  for (const [name, text] of Object.entries(files)) zip.file(name, text, { createFolders: false });
  return zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
}

benchTest("skills list: own skills first, search, detail, edit mode and delete with confirmation", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await bench.control("skills/seed", { user_name: "demo", count: 3 });
  await openSkills(page, bench.consoleURL);

  // The server lists public skills first; the page puts the user's own first, each group in server order.
  const server = await serverSkillIds(bench);
  const ids = await rowIds(page);
  const own = server.filter((id) => id !== "pdf-reader" && id !== "web-research");
  assert.deepEqual(ids, [...own, "pdf-reader", "web-research"]);
  assert.match((await row(page, "web-research").textContent()) ?? "", /v2/);

  const search = page.locator('input[type="search"]');
  await search.fill("PDF");
  await page.waitForFunction(() => document.querySelectorAll("tr[data-skill-id]").length === 1);
  assert.deepEqual(await rowIds(page), ["pdf-reader"]);
  await search.fill("no such skill anywhere");
  await page.locator('[data-slot="data-table"][data-content="empty"]').waitFor();
  await search.fill("");
  await row(page, "pdf-reader").waitFor();

  // Public skills offer details and export only; own drafts offer publish, published ones submit.
  const labels = async (id: string) => row(page, id).locator("button[data-slot=row-action-button]").evaluateAll((b) => b.map((x) => x.getAttribute("aria-label")));
  assert.equal((await labels("pdf-reader")).length, 2);
  assert.equal((await labels(DRAFT)).length, 5);
  assert.equal((await labels("meeting-notes-demo")).length, 5);

  // Detail drawer.
  await row(page, "meeting-notes-demo").locator("button[data-slot=row-action-button]").first().click();
  await page.locator("[data-testid=skill-detail-text]", { hasText: "List decisions first" }).waitFor();
  await page.locator("[data-testid=skill-detail-drawer]").getByText("templates/notes.md").waitFor();
  await page.keyboard.press("Escape");
  await page.locator("[data-testid=skill-detail-drawer]").waitFor({ state: "detached" });

  // Delete asks first; cancelling keeps the skill, confirming removes it on the server.
  const victim = own.find((id) => id.startsWith("sample-skill"))!;
  const deleteButton = row(page, victim).locator("button[data-slot=row-action-button]").last();
  await deleteButton.click();
  const dialog = page.locator("[data-testid=skill-delete-dialog]");
  await dialog.waitFor();
  await dialog.getByRole("button").first().click();
  await dialog.waitFor({ state: "detached" });
  assert.ok((await serverSkillIds(bench)).includes(victim));
  await deleteButton.click();
  await dialog.getByRole("button").last().click();
  await row(page, victim).waitFor({ state: "detached" });
  assert.ok(!(await serverSkillIds(bench)).includes(victim));

  // A published skill enters edit mode through the dialog and lands in its editor.
  await row(page, "meeting-notes-demo").locator("button[data-slot=row-action-button]").nth(1).click();
  const editDialog = page.locator("[data-testid=skill-edit-dialog]");
  await editDialog.getByRole("button").last().click();
  await page.waitForURL((url) => url.pathname === "/app/skills/meeting-notes-demo/edit");
  await page.locator("[data-testid=skill-file-text]").waitFor();

  await shoot(bench, "skills-page", async () => {});
  await shoot(bench, "skills-detail", async () => {
    await row(page, "meeting-notes-demo").locator("button[data-slot=row-action-button]").first().click();
    await page.locator("[data-testid=skill-detail-text]").waitFor();
  });
}, { timeout: 180_000 });

benchTest("skill creation from a zip (progress, overwrite, refused archive), a link and a goal", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await openSkills(page, bench.consoleURL);
  const open = async () => {
    // Toasts sit at the top right, over the page's commands.
    await closeToasts(page);
    await page.locator("[data-testid=skills-page] button", { hasText: /New Skill|新建技能/ }).click();
    await page.locator("[data-testid=skill-create-dialog]").waitFor();
  };
  const dialog = page.locator("[data-testid=skill-create-dialog]");
  const step = (id: string) => dialog.locator(`li[data-step="${id}"]`);

  // Zip, slowed down so that the upload's progress is seen.
  await open();
  const good = await zipOf({ "weekly/SKILL.md": "---\nname: Weekly report\ndescription: Summarises the week\n---\n# Weekly\n", "weekly/tpl.md": "x" });
  await dialog.locator("[data-testid=zip-file-input]").setInputFiles({ name: "weekly.zip", mimeType: "application/zip", buffer: good });
  await dialog.locator("[data-testid=zip-caption]", { hasText: /weekly\.zip · \d/ }).waitFor();
  await bench.control("delay", { delay_ms: 1500, path: "/skills/import", count: 1 });
  await dialog.locator("[data-testid=zip-action]").click();
  await dialog.locator("[role=progressbar]").waitFor();
  await toast(page, /Weekly report/);
  await dialog.waitFor({ state: "detached" });
  await row(page, "weekly-report").waitFor();

  // The same name again asks before overwriting; the overwrite replaces the skill.
  await open();
  await dialog.locator("[data-testid=zip-file-input]").setInputFiles({ name: "weekly.zip", mimeType: "application/zip", buffer: good });
  await dialog.locator("[data-testid=zip-action]").click();
  const overwrite = page.locator("[data-testid=skill-overwrite-dialog]");
  await overwrite.waitFor();
  assert.equal(await step("agent_process").getAttribute("data-status"), "current");
  await overwrite.getByRole("button").last().click();
  await dialog.waitFor({ state: "detached" });

  // A refused archive: the timeline shows the server's reason and the file is dropped.
  await open();
  const unsafe = Buffer.from((await zipOf({ "SKILL.md": "# x\n", "aa/../../x.txt": "x" })).toString("latin1").split("aa/../../x.txt").join("../../../x.txt"), "latin1");
  await dialog.locator("[data-testid=zip-file-input]").setInputFiles({ name: "unsafe.zip", mimeType: "application/zip", buffer: unsafe });
  await dialog.locator("[data-testid=zip-action]").click();
  await dialog.locator("[data-testid=step-message-validate]", { hasText: /leaves the skill folder/ }).waitFor();
  assert.equal(await step("validate").getAttribute("data-status"), "error");
  // Not a zip at all is refused before any call.
  await dialog.locator("[data-testid=zip-file-input]").setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("x") });
  await dialog.locator("[data-testid=zip-action]").click();
  assert.equal(await step("source").getAttribute("data-status"), "error");

  // Link: refused locally unless https and ending in /SKILL.md; a good link imports.
  await dialog.locator('button[data-method="network_download"]').click();
  const url = dialog.locator("[data-testid=skill-url-input]");
  await url.fill("http://example.test/x/SKILL.md");
  await dialog.locator("[data-testid=url-action]").click();
  assert.equal(await step("source").getAttribute("data-status"), "error");
  await bench.control("skills/remote", { url: "https://example.test/team/linked/SKILL.md", content: "---\nname: <b>Linked</b> skill\n---\n# L\n" });
  await url.fill("https://example.test/team/linked/SKILL.MD".replace("SKILL.MD", "SKILL.md"));
  await dialog.locator("[data-testid=url-action]").click();
  await toast(page, /<b>Linked<\/b> skill/);
  await dialog.waitFor({ state: "detached" });
  // The markup in the name is shown as text.
  const linkedRow = page.locator("tr[data-skill-id]", { hasText: "<b>Linked</b> skill" });
  await linkedRow.waitFor();
  assert.equal(await linkedRow.locator("b").count(), 0);

  // Goal: the request is stored, the dialog stays open and offers the session, where the agent
  // works on the goal in a session of its own under the main session.
  await open();
  await dialog.locator('button[data-method="target_description"]').click();
  await dialog.locator("[data-testid=skill-goal-input]").fill("Summarise support tickets by theme");
  await dialog.locator("[data-testid=goal-action]").click();
  await dialog.locator('li[data-step="agent_process"][data-status="done"]').waitFor();
  await dialog.locator("footer button").last().click();
  await page.waitForURL((u) => u.pathname === "/app/sessions" && (u.searchParams.get("sessionId") ?? "") !== "");
  const created = new URL(page.url()).searchParams.get("sessionId")!;
  const sessions = await serverGet<{ id: string; session_type: string; parent_session_id?: string; goal: string }[]>(bench, "/sessions");
  const main = sessions.find((s) => s.session_type === "main")!;
  const session = sessions.find((s) => s.id === created);
  assert.equal(session?.goal, "Summarise support tickets by theme");
  assert.equal(session?.parent_session_id, main.id);
  await page
    .locator("[data-slot=timeline-node][data-node-kind=user_message]", { hasText: "Summarise support tickets by theme" })
    .waitFor({ timeout: 60_000 });
  await page.locator("[data-slot=timeline-node]:not([data-node-kind=user_message])").first().waitFor({ timeout: 60_000 });

  await shoot(bench, "skills-create", async () => {
    await open();
    await dialog.locator('button[data-method="network_download"]').click();
    await dialog.locator("[data-testid=skill-url-input]").fill("http://example.test/SKILL.md");
    await dialog.locator("[data-testid=url-action]").click();
    await step("source").and(page.locator('[data-status="error"]')).waitFor();
  });
}, { timeout: 180_000 });

benchTest("skill file editor: autosave, reopen, failing server, change elsewhere, files it cannot edit", async (bench) => {
  const { page } = bench;
  await presetSignIn(bench);
  await openSkills(page, bench.consoleURL);
  await navigateInPage(page, `/app/skills/${DRAFT}/edit`);
  const text = page.locator("[data-testid=skill-file-text]");
  const badge = page.locator("[data-testid=save-badge]");
  await text.waitFor();
  assert.match(await page.locator("[data-testid=editor-path]").innerText(), /SKILL\.md$/);

  // An edit is written after the pause; leaving and coming back shows it.
  await text.press("Control+End");
  await text.pressSequentially("\nLine one.");
  await page.locator('[data-testid=save-badge][data-save-status="saved"]').waitFor();
  assert.match(await serverFile(bench, DRAFT, "SKILL.md"), /Line one\.$/);
  await page.locator("[data-testid=skill-editor-page] header button").first().click();
  await page.waitForURL((url) => url.pathname === "/app/skills");
  await navigateInPage(page, `/app/skills/${DRAFT}/edit`);
  await text.waitFor();
  assert.match(await text.inputValue(), /Line one\.$/);

  // The server fails: the text stays, the badge says why, a retry writes it.
  await bench.control("faults", { kind: "5xx", path: `/skills/${DRAFT}/files`, method: "POST", count: 1 });
  await text.press("Control+End");
  await text.pressSequentially("\nLine two.");
  await page.locator('[data-testid=save-badge][data-save-status="error"]').waitFor();
  assert.match(await badge.innerText(), /injected/);
  assert.match(await text.inputValue(), /Line two\.$/);
  await page.locator("[data-testid=save-retry]").click();
  await page.locator('[data-testid=save-badge][data-save-status="saved"]').waitFor();
  assert.match(await serverFile(bench, DRAFT, "SKILL.md"), /Line two\.$/);

  // Someone else changes the skill: the next save is refused as a conflict; the user's text stays
  // and can be written over the other change on request.
  await bench.control("skills/touch", { skill_id: DRAFT, path: "SKILL.md", content: "changed elsewhere\n" });
  await text.press("Control+End");
  await text.pressSequentially("\nLine three.");
  await page.locator('[data-testid=save-badge][data-save-status="error"]').waitFor();
  assert.match(await badge.innerText(), /changed elsewhere/);
  assert.equal(await serverFile(bench, DRAFT, "SKILL.md"), "changed elsewhere\n");
  await page.locator("[data-testid=save-retry]").click();
  await page.locator('[data-testid=save-badge][data-save-status="saved"]').waitFor();
  assert.match(await serverFile(bench, DRAFT, "SKILL.md"), /Line three\.$/);

  // An edit left while the server is down is kept: reopening the file shows it and saves it.
  await bench.control("faults", { kind: "5xx", path: `/skills/${DRAFT}/files`, method: "POST", count: 2 });
  await text.press("Control+End");
  await text.pressSequentially("\nLine four.");
  await page.locator('[data-testid=save-badge][data-save-status="error"]').waitFor();
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "scripts" }).click();
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "check.sh" }).click();
  await page.waitForFunction(() => document.querySelector("[data-testid=editor-path]")?.textContent?.endsWith("check.sh"));
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "SKILL.md" }).click();
  await page.locator('[data-testid=save-badge][data-save-status="saved"]').waitFor();
  assert.match(await text.inputValue(), /Line four\.$/);
  assert.match(await serverFile(bench, DRAFT, "SKILL.md"), /Line four\.$/);

  // Too large, and not text: no text area.
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "logs" }).click();
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "build-log.txt" }).click();
  await page.waitForFunction(() => document.querySelector("[data-testid=editor-path]")?.textContent?.endsWith("build-log.txt"));
  assert.equal(await text.count(), 0);
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "assets" }).click();
  await page.locator("[data-testid=skill-file-tree] button", { hasText: "logo.png" }).click();
  await page.waitForFunction(() => document.querySelector("[data-testid=editor-path]")?.textContent?.endsWith("logo.png"));
  assert.equal(await text.count(), 0);

  // A public skill's editor address shows the read-only state and no tree.
  await navigateInPage(page, "/app/skills/pdf-reader/edit");
  await page.locator("[data-testid=skill-editor-page]", { hasText: /Read only Skill|只读技能/ }).waitFor();
  assert.equal(await page.locator("[data-testid=skill-file-tree]").count(), 0);

  await shoot(bench, "skills-editor", async () => {
    await navigateInPage(page, `/app/skills/${DRAFT}/edit`);
    await page.locator("[data-testid=skill-file-tree] button", { hasText: "scripts" }).click();
    await page.locator("[data-testid=skill-file-tree] button", { hasText: "check.sh" }).waitFor();
    await page.locator('[data-testid=save-badge][data-save-status="saved"]').waitFor();
  });
}, { timeout: 180_000 });
