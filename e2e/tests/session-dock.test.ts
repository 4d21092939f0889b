// The dock above the composer against the development console server: approving and rejecting,
// answering the agent's questions, a plan that advances, guidance queued while the agent runs,
// attachment notices, and files opened from the timeline and the session files panel.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, type Bench } from "../fixtures/bench.ts";
import { openWorkspace, send } from "../fixtures/session-workspace.ts";
import { shootAllVariants, type ScreenLocale } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

const dock = (page: Page) => page.locator("[data-slot=composer-dock]");

interface WireMessage {
  id: string;
  role: string;
  content: string | Array<{ type: string; text?: string | null }>;
}

const textOf = (m: WireMessage) =>
  typeof m.content === "string"
    ? m.content
    : m.content
        .filter((p) => p.type === "text")
        .map((p) => p.text ?? "")
        .join("\n");

/** The user messages the server holds, oldest first. */
async function userTexts(bench: Bench): Promise<string[]> {
  const stored: WireMessage[] = await bench.control("sessions/stored", {});
  return stored.filter((m) => m.role === "user").map(textOf);
}

/** Waits until the server holds a user message with this text (answers are stored as they arrive). */
async function serverHolds(bench: Bench, text: string | RegExp): Promise<void> {
  const deadline = Date.now() + 15_000;
  for (;;) {
    const texts = await userTexts(bench);
    if (texts.some((t) => (typeof text === "string" ? t === text : text.test(t)))) return;
    assert.ok(Date.now() < deadline, `the server holds ${JSON.stringify(texts)}, not ${text}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Waits until the round has ended (the acknowledgement streamed and the dock's request gone). */
async function roundEnded(page: Page, reply: string): Promise<void> {
  await page.locator("[data-slot=timeline-node]", { hasText: reply }).last().waitFor({ timeout: 20_000 });
  await page
    .locator(
      "[data-slot=composer] button[aria-label='停止当前运行'], [data-slot=composer] button[aria-label='Stop current run']",
    )
    .waitFor({ state: "detached", timeout: 120_000 });
}

/** A signed-in console follows the user's language preference on the server: change it and open the page again. */
const switchLocaleOf =
  (bench: Bench, ready: (page: Page) => Promise<void>) => async (page: Page, locale: ScreenLocale) => {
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
    await openWorkspace(bench);
    await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
    await ready(page);
    await page.waitForTimeout(300);
  };

benchTest(
  "approve and reject from the approval card; a reply to an approval already answered is refused",
  async (bench) => {
    await presetSignIn(bench);
    const page = await openWorkspace(bench);

    const asked = await bench.control("sessions/request", { kind: "approval" });
    const card = page.locator("[data-slot=approval-card]");
    await card.waitFor({ timeout: 10_000 });
    for (const text of [
      "需要审批",
      "team@example.com",
      "Weekly report",
      "api.example.com、cdn.example.com",
      "工具选择",
    ]) {
      assert.ok((await card.innerText()).includes(text), `the card lacks ${text}: ${await card.innerText()}`);
    }
    if (screens)
      await shootAllVariants(
        page,
        "session-dock-approval",
        switchLocaleOf(bench, (p) => p.locator("[data-slot=approval-card]").waitFor()),
      );

    await card.getByRole("button", { name: "同意" }).click();
    await card.waitFor({ state: "detached" });
    const ref = String(asked.request.approval_ref).toLowerCase();
    await serverHolds(bench, `${ref} 同意`);
    await roundEnded(page, "Approved: the report was sent.");

    // The same reference again (the card was answered already): the server refuses it and says so.
    await page.waitForTimeout(700);
    await send(page, `${ref} 同意`);
    await dock(page).getByText("回复与当前待处理请求不匹配", { exact: false }).waitFor({ timeout: 10_000 });

    const second = await bench.control("sessions/request", { kind: "approval" });
    await card.getByRole("button", { name: "拒绝" }).click();
    await serverHolds(bench, `${String(second.request.approval_ref).toLowerCase()} 不同意`);
    await roundEnded(page, "Understood, nothing was sent.");
    assert.deepEqual(bench.pageErrors, []);
  },
);

benchTest(
  "answering the agent's questions: buttons, a drop-down, a form, cancel; a pending approval shows no form",
  async (bench) => {
    await presetSignIn(bench);
    const page = await openWorkspace(bench);
    const panel = page.locator("[data-slot=pending-request]");

    // two short options: buttons, the payload's choice first
    await bench.control("sessions/request", { kind: "select" });
    await panel.waitFor({ timeout: 10_000 });
    const choices = panel.getByRole("radio");
    assert.deepEqual(await choices.allInnerTexts(), ["Markdown", "Plain text"]);
    assert.equal(await choices.first().getAttribute("aria-checked"), "true");
    await choices.last().click();
    await panel.getByRole("button", { name: "下一步" }).click();
    await serverHolds(bench, "text");
    await roundEnded(page, "Received your answer");

    // four options: a drop-down that starts on the first
    await bench.control("sessions/request", { kind: "select_many_options" });
    await panel.locator("select").waitFor({ timeout: 10_000 });
    await panel.locator("select").selectOption("apac");
    await panel.getByRole("button", { name: "下一步" }).click();
    await serverHolds(bench, "apac");
    await roundEnded(page, "Received your answer");

    // a form: confirm stays off until the required title is filled; a searchable select filters
    await bench.control("sessions/request", { kind: "form" });
    await panel.waitFor({ timeout: 10_000 });
    const confirm = panel.getByRole("button", { name: "继续" });
    assert.equal(await confirm.isDisabled(), true);
    await panel.getByLabel("Title").fill("Q3 figures");
    await panel.getByPlaceholder("搜索候选项").fill("sales");
    assert.deepEqual(await panel.locator("[data-field-key=owner] select option").allInnerTexts(), ["请选择", "Bo"]);
    await panel.locator("[data-field-key=owner] select").selectOption("bo");
    // a text field that asks for a file path takes a file instead
    assert.equal(await panel.locator("[data-field-key=source] input[type=file]").count(), 1);
    if (screens)
      await shootAllVariants(
        page,
        "session-dock-form",
        switchLocaleOf(bench, (p) => p.locator("[data-slot=pending-request]").waitFor()),
      );
    // the panel starts afresh after the reload: fill it again
    await panel.getByLabel("Title").fill("Q3 figures");
    await panel.locator("[data-field-key=owner] select").selectOption("bo");
    await panel.getByRole("button", { name: "继续" }).click();
    await serverHolds(bench, "继续\n\nTitle：\nQ3 figures\n\nowner：\nbo".replace("owner", "Owner"));
    await roundEnded(page, "Received your answer");

    // cancel without a label of the agent's sends 取消
    await bench.control("sessions/request", { kind: "multiselect" });
    await panel.waitFor({ timeout: 10_000 });
    await panel.getByRole("button", { name: "取消" }).click();
    await serverHolds(bench, "取消");
    await roundEnded(page, "Received your answer");

    // a pending request of kind "approval" is not a form
    await bench.control("sessions/request", { kind: "pending_approval" });
    await page
      .locator("[data-slot=composer] button[aria-label='停止当前运行']")
      .waitFor({ state: "detached" })
      .catch(() => undefined);
    await page.waitForFunction(() => document.querySelector("[data-slot=pending-request]") === null);
    await page.waitForTimeout(500);
    assert.equal(await panel.count(), 0);
    assert.deepEqual(bench.pageErrors, []);
  },
);

benchTest("a plan advances task by task in the dock", async (bench) => {
  // Steps slow enough that each task's running state lasts past a loaded machine's redraw.
  await bench.control("sessions/agent", { step_ms: 1200 });
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  await send(page, "make a plan");
  const plan = page.locator("[data-slot=plan]");
  await plan.waitFor({ timeout: 60_000 });
  const task = (title: string) => plan.locator("li", { hasText: title });
  // running, and marked as the current task once the meta names it
  await plan
    .locator("li[data-status=running]", { hasText: "Collect the changes" })
    .filter({ hasText: "当前" })
    .waitFor({ timeout: 60_000 });
  await task("Write the notes").and(page.locator("[data-status=running]")).waitFor({ timeout: 60_000 });
  assert.equal(await task("Collect the changes").getAttribute("data-status"), "done");
  await page.locator("[data-slot=plan][data-status=done]").waitFor({ timeout: 60_000 });
  assert.ok((await plan.innerText()).includes("已完成"));
  if (screens)
    await shootAllVariants(
      page,
      "session-dock-plan",
      switchLocaleOf(bench, (p) => p.locator("[data-slot=plan]").waitFor()),
    );
  assert.deepEqual(bench.pageErrors, []);
}, { timeout: 240_000 });

benchTest("guidance queued while the agent runs, and deleted before it is read", async (bench) => {
  // Slow steps, so the run outlasts the screenshots' reloads on a loaded machine.
  await bench.control("sessions/agent", { step_ms: 1500 });
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  await send(page, "a long one please");
  await page.getByText("Working through").first().waitFor({ timeout: 15_000 });
  await page.waitForTimeout(700);
  await send(page, "also mention the budget");
  const queued = page.locator("[data-slot=queued-guidance] li", { hasText: "also mention the budget" });
  await queued.waitFor({ timeout: 5000 });
  // the server's copy replaces the local one and can be deleted
  const remove = queued.getByRole("button", { name: "删除消息" });
  await remove.waitFor({ timeout: 10_000 });
  if (screens)
    await shootAllVariants(
      page,
      "session-dock-guidance",
      switchLocaleOf(bench, (p) => p.locator("[data-slot=queued-guidance] li").first().waitFor()),
    );
  await page.locator("[data-slot=queued-guidance] li").getByRole("button", { name: "删除消息" }).first().click();
  await page.locator("[data-slot=queued-guidance]").waitFor({ state: "detached", timeout: 10_000 });
  await roundEnded(page, "Working through");
  // the deleted guidance never reached the agent
  await page.waitForTimeout(1000);
  assert.ok(!(await userTexts(bench)).includes("also mention the budget"));

  // queued again and left: answered after the run
  await bench.control("sessions/agent", { step_ms: 600 });
  await send(page, "a long one please");
  await page.getByText("Working through").last().waitFor({ timeout: 15_000 });
  await page.waitForTimeout(700);
  await send(page, "then say hello");
  await page.locator("[data-slot=queued-guidance] li", { hasText: "then say hello" }).waitFor({ timeout: 5000 });
  // answered once the run ends: the queue empties and the agent answers it
  await page.locator("[data-slot=timeline-node]", { hasText: "You said: then say hello" }).waitFor({ timeout: 60_000 });
  await serverHolds(bench, "then say hello");
  assert.equal(await page.locator("[data-slot=queued-guidance]").count(), 0);
  assert.deepEqual(bench.pageErrors, []);
}, { timeout: 300_000 });

benchTest("a failed attachment's notice: processed again from its chip, then closed for good", async (bench) => {
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  await page.locator("[data-slot=composer] input[type=file]").setInputFiles({
    name: "fail-report.pdf",
    mimeType: "application/pdf",
    buffer: Buffer.from("%PDF-1.4 not really"),
  });
  const chip = page.locator("[data-slot=attachment-processing] li", { hasText: "fail-report.pdf" });
  const failed = chip.and(page.locator("[data-status=failed]"));
  const busy = chip.and(page.locator("[data-status=pending], [data-status=processing]"));
  await failed.waitFor({ timeout: 20_000 });
  // processing again from the chip
  await chip.getByRole("button", { name: "重新处理" }).click();
  await busy.waitFor({ timeout: 10_000 });
  await failed.waitFor({ timeout: 20_000 });
  // closed, and still closed after a reload
  await chip.getByRole("button", { name: "关闭提示" }).click();
  await chip.waitFor({ state: "detached" });
  await openWorkspace(bench);
  await page.waitForTimeout(1500);
  assert.equal(await chip.count(), 0);
  assert.deepEqual(bench.pageErrors, []);
});

benchTest("files open from the timeline and from the session files panel", async (bench) => {
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  const sessionId = new URL(page.url()).searchParams.get("sessionId")!;
  const write = (path: string, text: string) =>
    bench.control("workspace/file", { path, content_base64: Buffer.from(text).toString("base64") });
  await write(`workspace/sessions/${sessionId}/artifacts/summary.md`, "# Summary\n\nWritten in this session.\n");

  // a path in the answer opens in the preview, mapped into the session's folder
  await send(page, "where is the artifact");
  const answer = page.locator("[data-slot=timeline-node]", { hasText: "I wrote the summary" }).last();
  await answer.waitFor({ timeout: 20_000 });
  await answer.locator("[data-slot=file-link]", { hasText: "summary.md" }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("heading", { name: "Summary" }).waitFor({ timeout: 10_000 });
  await dialog.getByRole("button", { name: "关闭" }).first().click();
  await dialog.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "会话文件" }).first().click();
  const panel = page.locator("[data-slot=session-files]");
  await panel.waitFor();
  await panel.getByText("artifacts").click();
  await panel.getByText("summary.md").dblclick();
  await dialog.getByRole("heading", { name: "Summary" }).waitFor({ timeout: 10_000 });
  if (screens)
    await shootAllVariants(
      page,
      "session-files-preview",
      switchLocaleOf(bench, (p) => p.locator("[data-slot=composer] textarea").waitFor()),
    );
  assert.deepEqual(bench.pageErrors, []);
});
