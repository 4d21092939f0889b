// The session workspace against the development console server: streamed answers with tool cards,
// stopping a run, slash commands, attachments, a reload and a dropped socket in the middle of a run,
// bad frames, and a send while offline. Every conversation ends compared with what the server holds.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, type Bench } from "../fixtures/bench.ts";
import { composer, openWorkspace, send } from "../fixtures/session-workspace.ts";
import { shootAllVariants, shootSignedInVariants, type ScreenLocale } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";


/** Waits until the session is idle again (no stop button, no running node). */
async function runEnded(page: Page, timeout = 20_000): Promise<void> {
  await page
    .locator(
      "[data-slot=composer] button[aria-label='停止当前运行'], [data-slot=composer] button[aria-label='Stop current run']",
    )
    .waitFor({ state: "detached", timeout });
  await page.locator("[data-slot=timeline-node][data-running=true]").waitFor({ state: "detached", timeout });
}

/**
 * Sends a message and waits for the agent's answer to it and the end of its run. The stop button
 * shows only once the server reports the run, so waiting for it to go right after pressing Enter
 * could return before the run began (and the next send would fall inside the composer's debounce).
 */
async function sendAndWaitForAnswer(page: Page, text: string): Promise<void> {
  await send(page, text);
  await page.getByText(`You said: ${text}`).first().waitFor({ timeout: 20_000 });
  await runEnded(page);
}

interface WireMessage {
  id: string;
  role: string;
  content: string | Array<{ type: string; text?: string | null; tool_call?: unknown }>;
}

/** The node ids the console should show for the server's messages (tool messages hidden). */
function expectedNodeIds(messages: WireMessage[]): string[] {
  return messages.flatMap((m) => {
    if (m.role === "user") return [`user:${m.id}`];
    if (m.role === "tool") return [];
    const parts = Array.isArray(m.content) ? m.content : [];
    const onlyToolCalls = parts.length > 0 && parts.every((p) => p.type === "tool_call" || p.type === "provider_state");
    return onlyToolCalls ? [] : [`assistant:${m.id}`];
  });
}

const textOf = (m: WireMessage) =>
  typeof m.content === "string"
    ? m.content
    : m.content
        .filter((p) => p.type === "text")
        .map((p) => p.text ?? "")
        .join("\n");

/** The drawn timeline equals the server's stored conversation: same nodes in order, same texts, no live leftovers. */
async function assertServerTimeline(bench: Bench, page: Page): Promise<void> {
  const stored: WireMessage[] = await bench.control("sessions/stored", {});
  const expected = expectedNodeIds(stored).slice(-40);
  await page
    .waitForFunction(
      (ids) => {
        const drawn = [...document.querySelectorAll("[data-slot=timeline-node]")].map((n) =>
          n.getAttribute("data-node-id"),
        );
        return JSON.stringify(drawn) === JSON.stringify(ids);
      },
      expected,
      { timeout: 15_000 },
    )
    .catch(async () => {
      const drawn = await page
        .locator("[data-slot=timeline-node]")
        .evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-node-id")));
      assert.deepEqual(drawn, expected, "drawn timeline differs from the server's");
    });
  for (const message of stored.slice(-10)) {
    const text = textOf(message).trim();
    if (!text || message.role === "tool") continue;
    const node = page.locator(
      `[data-slot=timeline-node][data-node-id="${message.role === "user" ? "user" : "assistant"}:${message.id}"]`,
    );
    if (!(await node.count())) continue;
    const drawnText = (await node.innerText()).replace(/\s+/g, " ");
    const firstLine = text
      .split("\n")[0]
      .replace(/[`*#|]/g, "")
      .replace(/\s+/g, " ")
      .trim()
      .slice(0, 60);
    assert.ok(
      drawnText.includes(firstLine),
      `node ${message.id} shows ${JSON.stringify(drawnText.slice(0, 200))}, not ${JSON.stringify(firstLine)}`,
    );
  }
}

/** A signed-in console follows the user's language preference on the server: change it and open the page again. */
const switchLocaleOf = (bench: Bench) => async (page: Page, locale: ScreenLocale) => {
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
  await page.locator("[data-slot=timeline-node]").last().waitFor();
  await page.waitForTimeout(300);
};

benchTest("a streamed answer with reasoning and tool cards; history with unpadded ids and nulls", async (bench) => {
  // 20 stored messages whose ids cross from "ff" to "100" and whose optional fields are null.
  await bench.control("sessions/messages", { count: 20 });
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  // The composer can show before the history is drawn.
  await page.locator('[data-slot=timeline-node][data-node-id="user:100"]').waitFor();
  const order = await page
    .locator("[data-slot=timeline-node]")
    .evaluateAll((nodes) => nodes.map((n) => n.getAttribute("data-node-id")));
  assert.ok(
    order.indexOf("assistant:ff") >= 0 && order.indexOf("assistant:ff") + 1 === order.indexOf("user:100"),
    order.join(","),
  );

  await send(page, "please read file docs and use a tool");
  // The local echo shows at once, before the server has stored anything of the run.
  await page
    .locator("[data-slot=timeline-node][data-node-kind=user_message]", { hasText: "please read file docs" })
    .waitFor({ timeout: 3000 });
  await page.getByText("I read docs/readme.md").waitFor({ timeout: 20_000 });
  await runEnded(page);
  await assertServerTimeline(bench, page);

  await send(page, "show me some code");
  await page.locator("[data-slot=code-card]").first().waitFor({ timeout: 20_000 });
  await runEnded(page);
  await assertServerTimeline(bench, page);
  if (screens) await shootAllVariants(page, "session-workspace", switchLocaleOf(bench));
  assert.deepEqual(bench.pageErrors, []);
});

benchTest("stopping a long run keeps what was streamed", async (bench) => {
  await bench.control("sessions/agent", { step_ms: 200 });
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  await send(page, "a long one please");
  const stop = page.locator("[data-slot=composer] button[aria-label='停止当前运行']");
  await stop.waitFor({ timeout: 10_000 });
  await page.getByText("Working through").first().waitFor({ timeout: 15_000 });
  await stop.click();
  await page.getByText("已发送停止请求").first().waitFor({ timeout: 5000 });
  await runEnded(page);
  await assertServerTimeline(bench, page);
  const stored: WireMessage[] = await bench.control("sessions/stored", {});
  const answer = textOf(stored.at(-1)!);
  assert.ok(answer.startsWith("Working through") && answer.length < 500, `stored answer: ${answer}`);
});

benchTest(
  "slash commands: suggestions, keyboard choice, refresh, compress, clear history and refused ones",
  async (bench) => {
    await bench.control("sessions/messages", { count: 4 });
    await presetSignIn(bench);
    const page = await openWorkspace(bench);
    await composer(page).fill("/");
    const options = page.getByRole("option");
    assert.deepEqual(await options.locator("span.font-mono").allInnerTexts(), [
      "/clear-history",
      "/refresh_messages",
      "/compress",
    ]);
    await composer(page).press("ArrowDown");
    await composer(page).press("Tab");
    assert.equal(await composer(page).inputValue(), "/refresh_messages");
    await composer(page).press("Enter");
    await page.getByText("正在重新同步当前会话消息").waitFor();
    await assertServerTimeline(bench, page);

    await page.waitForTimeout(700);
    await send(page, "/compress");
    await page.getByText("当前会话上下文已压缩").waitFor({ timeout: 5000 });

    // "/delete" is not offered for the main session and cannot be sent.
    await composer(page).fill("/delete");
    assert.equal(await page.locator("[data-slot=composer] button[aria-label='发送']").isDisabled(), true);

    await page.waitForTimeout(700);
    await send(page, "/clear-history");
    await page.getByText("当前会话历史已清空").waitFor({ timeout: 5000 });
    await page.locator("[data-slot=session-introduction]").waitFor();
    assert.equal(await page.locator("[data-slot=timeline-node]").count(), 0);
    assert.deepEqual(await bench.control("sessions/stored", {}), []);
  },
);

benchTest("attachments: a refused format, a text file and a processed document go with the message", async (bench) => {
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  const input = page.locator("[data-slot=composer-file-input]");
  await input.setInputFiles([{ name: "tool.exe", mimeType: "application/x-msdownload", buffer: Buffer.from("MZ") }]);
  await page.locator("[data-slot=composer-error]", { hasText: "不支持的格式" }).waitFor();
  await page.getByRole("button", { name: "移除 tool.exe" }).click();

  await input.setInputFiles([
    { name: "notes.md", mimeType: "text/markdown", buffer: Buffer.from("# Notes\n") },
    { name: "report.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4 test") },
  ]);
  await page.locator("[data-slot=attachment-chip]", { hasText: "notes.md" }).waitFor();
  // The document is processed by the server before it may be sent.
  await page
    .locator("[data-slot=attachment-chip][data-status=pending], [data-slot=attachment-chip][data-status=processing]")
    .first()
    .waitFor();
  await page
    .locator("[data-slot=attachment-chip][data-status=done]", { hasText: "report.pdf" })
    .waitFor({ timeout: 10_000 });
  await send(page, "summarise these");
  await page.getByText("Attached: notes.md, report.pdf").waitFor({ timeout: 15_000 });
  await runEnded(page);
  assert.equal(
    await page.locator("[data-slot=composer] [data-slot=attachment-chip]").count(),
    0,
    "the composer is emptied after sending",
  );
  const stored: WireMessage[] = await bench.control("sessions/stored", {});
  const user = stored.find((m) => m.role === "user")!;
  assert.deepEqual(
    (user.content as Array<{ type: string; file?: { filename: string } }>)
      .filter((p) => p.type === "file")
      .map((p) => p.file?.filename),
    ["notes.md", "report.pdf"],
  );
});

benchTest("a reload in the middle of a run shows the run going on and its end", async (bench) => {
  // Slow steps: the run must outlast a reload on a loaded machine.
  await bench.control("sessions/agent", { step_ms: 400 });
  await presetSignIn(bench);
  let page = await openWorkspace(bench);
  await send(page, "a long answer");
  await page.getByText("Working through").first().waitFor({ timeout: 15_000 });
  page = await openWorkspace(bench);
  // The run goes on after the reload: new text keeps arriving until the round ends.
  await page.locator("[data-slot=composer] button[aria-label='停止当前运行']").waitFor({ timeout: 15_000 });
  await runEnded(page, 60_000);
  await assertServerTimeline(bench, page);
  const stored: WireMessage[] = await bench.control("sessions/stored", {});
  assert.match(textOf(stored.at(-1)!), /step by step\.$/);
});

benchTest(
  "a dropped socket, a frame that is not JSON and a message with nulls mid-stream lose and double nothing",
  async (bench) => {
    await bench.control("sessions/agent", { step_ms: 120 });
    await presetSignIn(bench);
    const page = await openWorkspace(bench);
    await sendAndWaitForAnswer(page, "first, hello there");
    await send(page, "now a long one");
    await page.getByText("Working through").first().waitFor({ timeout: 15_000 });
    await bench.control("frames", { raw: "{this is not json" });
    await bench.control("sockets/drop", {});
    await page
      .getByText("连接失败，正在重试")
      .first()
      .waitFor({ timeout: 5000 })
      .catch(() => {});
    await runEnded(page, 30_000);
    await assertServerTimeline(bench, page);
    // The page is still usable: one more message goes through once.
    await sendAndWaitForAnswer(page, "and one more");
    await assertServerTimeline(bench, page);
    const stored: WireMessage[] = await bench.control("sessions/stored", {});
    assert.equal(stored.filter((m) => m.role === "user" && textOf(m) === "and one more").length, 1);
    assert.deepEqual(bench.pageErrors, []);
  },
);

benchTest("a send while offline keeps the draft; sent again online it arrives once", async (bench) => {
  await presetSignIn(bench);
  const page = await openWorkspace(bench);
  await bench.context.setOffline(true);
  await bench.control("sockets/drop", {});
  await send(page, "written while offline");
  await page.locator("[data-slot=composer-error]").waitFor({ timeout: 15_000 });
  assert.equal(await composer(page).inputValue(), "written while offline");
  assert.equal(await page.locator("[data-slot=timeline-node][data-node-kind=user_message]").count(), 0);
  await bench.context.setOffline(false);
  // The channel reconnects by itself (every 1.5 s); the same draft then goes out once.
  await page.waitForTimeout(2000);
  await composer(page).press("Enter");
  await page.getByText("You said: written while offline").waitFor({ timeout: 15_000 });
  await runEnded(page);
  const stored: WireMessage[] = await bench.control("sessions/stored", {});
  assert.equal(stored.filter((m) => m.role === "user").length, 1);
  await assertServerTimeline(bench, page);
});

benchTest("a sub-session opened from the address; hostile markdown runs no script", async (bench) => {
  await presetSignIn(bench);
  const sub = await bench.control("sessions/sub", { name: "Release notes", goal: "write the release notes" });
  const page = await openWorkspace(bench);
  await page.evaluate((id) => {
    const idx = (window.history.state?.idx ?? 0) + 1;
    window.history.pushState({ usr: null, key: "sub", idx }, "", `/app/sessions?sessionId=${id}`);
    window.dispatchEvent(new PopStateEvent("popstate", { state: window.history.state }));
  }, sub.id);
  await page.getByText("Release notes 的任务：write the release notes").waitFor();
  assert.equal(await page.locator("[data-slot=session-row] [aria-current=page]").innerText(), "Release notes");

  await send(page, "hostile input please");
  await page.getByText("Hostile markdown follows").waitFor({ timeout: 15_000 });
  await runEnded(page);
  assert.equal(await page.evaluate(() => (window as unknown as { __pwned?: boolean }).__pwned), undefined);
  assert.equal(
    await page.locator("[data-slot=session-timeline] script, [data-slot=session-timeline] img[onerror]").count(),
    0,
  );
  const stored: WireMessage[] = await bench.control("sessions/stored", { session_id: sub.id });
  assert.equal(stored.length, 2);
});

benchTest("the context cache view: for the developer flag only, cached parts after a run, copied as text", async (bench) => {
  await presetSignIn(bench);
  await bench.control("users", { user_name: "demo", dev_mode: true });
  const page = await openWorkspace(bench);
  await bench.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(bench.consoleURL).origin });
  const button = page.locator("[data-slot=context-cache-button]");
  const popover = page.locator("[data-testid=context-cache-popover]");
  await sendAndWaitForAnswer(page, "hello cache");

  // Read every 2 s: the prefix turns cached once the agent has answered; the history holds the turn.
  await button.click();
  await popover.locator("[data-section=system_prompt_prefix][data-cached=true]").waitFor({ timeout: 30_000 });
  await popover.locator("[data-slot=context-cache-history]").getByText(/^2 (条消息|messages)/).waitFor();
  assert.match(await popover.locator("[data-slot=context-cache-last-user]").innerText(), /user/);
  assert.equal(await popover.locator("[data-section=retrieved_long_term_memory][data-cached=false]").count(), 1);
  await popover.locator("[data-slot=context-cache-copy]").click();
  await popover.getByRole("button", { name: /已复制|Copied/ }).waitFor();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  const lines = copied.split("\n");
  assert.match(lines[0], /^(上下文缓存 - 只读快照|Context cache - Read-only snapshot)$/);
  assert.ok(lines.some((line) => /^(历史|History): 2 /.test(line)), copied);
  await page.keyboard.press("Escape");
  await popover.waitFor({ state: "detached" });

  if (screens) {
    const reopen = async () => void (await openWorkspace(bench));
    await shootSignedInVariants(bench, reopen, [
      {
        name: "context-cache",
        show: async () => {
          await button.click();
          await popover.locator("[data-section=system_prompt_prefix][data-cached=true]").waitFor({ timeout: 30_000 });
        },
        hide: async () => {
          await page.keyboard.press("Escape");
          await popover.waitFor({ state: "detached" });
        },
      },
    ]);
  }

  // Without the flag there is no button, and the diagnostic is never asked for.
  await bench.control("users", { user_name: "demo", dev_mode: false });
  let asked = 0;
  page.on("request", (request) => {
    if (request.url().includes("/context-cache-diagnostic")) asked += 1;
  });
  const me = page.waitForResponse((res) => res.url().includes("/api/v1/me/state") && res.status() === 200);
  await openWorkspace(bench);
  await me;
  await page.locator("[data-slot=session-toolbar]").waitFor();
  await page.waitForFunction(() => !document.querySelector("[data-slot=context-cache-button]"));
  assert.equal(asked, 0);
  assert.deepEqual(bench.pageErrors, []);
});
