// The list tables of every page that has one, with records in them: at a 1,280 px window (1,366 for
// the triggers) a table fits its view, so the sticky actions
// column covers nothing; its text column takes the rest and keeps at least its least width; every
// badge is shown whole inside its cell. In a narrow window the table scrolls sideways instead of
// squeezing the text column. Screenshots of the approvals and skills lists in both languages and
// colour modes.
import assert from "node:assert/strict";
import { after } from "node:test";
import type { Page } from "playwright-core";
import { benchTest, closeBrowser, presetSignIn, serverSetLanguage, serverToken, type Bench } from "../fixtures/bench.ts";
import { navigateInPage, openSignedInPage } from "../fixtures/console-navigation.ts";
import { shootSignedInVariants } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

/** Each list page and the narrowest window it fits in. */
const PAGES: { path: string; fitsFrom: number }[] = [
  { path: "/app/skills", fitsFrom: 1280 },
  { path: "/app/approvals", fitsFrom: 1280 },
  { path: "/app/tools", fitsFrom: 1280 },
  { path: "/app/mcp", fitsFrom: 1280 },
  { path: "/app/secrets", fitsFrom: 1280 },
  { path: "/app/agent-definitions", fitsFrom: 1280 },
  { path: "/app/session-list", fitsFrom: 1280 },
  { path: "/app/connections", fitsFrom: 1280 },
  // seven columns, five row actions and no long text to give way
  { path: "/app/triggers", fitsFrom: 1366 },
];

const CONTENT_MIN_PX = 96; // 6rem

async function api(bench: Bench, path: string, body?: unknown): Promise<any> {
  const res = await fetch(`${bench.serverURL}/api/v1${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { Authorization: `Bearer ${await serverToken(bench)}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const envelope = await res.json();
  assert.equal(envelope.code, 1, `${path}: ${envelope.message}`);
  return envelope.payload;
}

async function seed(bench: Bench) {
  await bench.control("approvals/seed", { user_name: "demo", count: 8 });
  await bench.control("sessions/bulk", { user_name: "demo", count: 5, prefix: "Quarterly report" });
  const main = await api(bench, "/sessions/ensure-main");
  for (const card of ["relay-chat", "mail-bridge", "team-hub"]) await api(bench, "/connector-channels", { connector_card_id: card });
  await api(bench, "/tools/mcp", { name: "warehouse-search", endpoint: "http://127.0.0.1:9/mcp", api_key: "", headers: {} });
  await api(bench, "/secrets", {
    secret_key: "WAREHOUSE_API_KEY",
    value: "warehouse-key-value-0001",
    replace_value: true,
    description: "Read access to the sales warehouse for the nightly report; rotate every ninety days",
  });
  await api(bench, "/triggers", {
    key: "timer:nightly-sales-warehouse-summary",
    name: "Nightly summary of the sales warehouse",
    type: "timer",
    enabled: true,
    target_session_id: main.id,
    config: { mode: "interval", interval_ms: 3_600_000 },
    activation_message: "Summarise the day",
  });
}

interface TableLayout {
  view: number;
  table: number;
  content: number[];
  clippedBadges: string[];
}

function tableLayout(page: Page): Promise<TableLayout> {
  return page.evaluate((selector) => {
    const scroller = document.querySelector<HTMLElement>(selector)!;
    const content = [...scroller.querySelectorAll("col[data-width=content]")].map((col) => col.getBoundingClientRect().width);
    const clippedBadges: string[] = [];
    for (const badge of scroller.querySelectorAll<HTMLElement>("td [data-slot=status-badge], td [data-slot=badge]")) {
      const cell = badge.closest("td")!;
      const inner = cell.getBoundingClientRect().right - parseFloat(getComputedStyle(cell).paddingRight);
      const text = badge.querySelector<HTMLElement>("[data-slot=badge-text]");
      const cut = badge.getBoundingClientRect().right > inner + 0.5 || (text !== null && text.scrollWidth > text.clientWidth);
      if (cut) clippedBadges.push(badge.textContent ?? "");
    }
    return { view: scroller.clientWidth, table: scroller.scrollWidth, content, clippedBadges };
  }, FRESH_TABLE);
}

const FRESH_TABLE = "[data-slot=data-table-scroll]:not([data-e2e-seen])";

/** Goes to a list page and waits for its own table (not the one of the page before) to have rows. */
async function openList(page: Page, path: string) {
  await page.evaluate(() => {
    for (const table of document.querySelectorAll("[data-slot=data-table-scroll]")) table.setAttribute("data-e2e-seen", "");
  });
  await navigateInPage(page, path);
  await page.waitForURL((url) => url.pathname === path);
  await page.locator(`${FRESH_TABLE} [data-slot=data-table-row]`).first().waitFor();
}

benchTest(
  "list tables: fit the window, badges whole, a narrow window scrolls",
  async (bench) => {
    const { page } = bench;
    await seed(bench);
    await serverSetLanguage(bench, "en-US");
    await presetSignIn(bench);
    await openSignedInPage(page, bench.consoleURL, "/app/resources", "nav", 30_000);

    for (const width of [1280, 1366]) {
      await page.setViewportSize({ width, height: 800 });
      for (const { path, fitsFrom } of PAGES) {
        await openList(page, path);
        const layout = await tableLayout(page);
        const where = `${path} at ${width} px: ${JSON.stringify(layout)}`;
        if (width >= fitsFrom) assert.ok(layout.table <= layout.view + 1, `the table is wider than its view, ${where}`);
        for (const content of layout.content) assert.ok(content >= CONTENT_MIN_PX - 0.5, `text column squeezed, ${where}`);
        assert.deepEqual(layout.clippedBadges, [], `badges cut off, ${where}`);
      }
    }

    await page.setViewportSize({ width: 800, height: 800 });
    for (const path of ["/app/skills", "/app/approvals"]) {
      await openList(page, path);
      const layout = await tableLayout(page);
      assert.ok(layout.table > layout.view, `${path} at 800 px scrolls sideways: ${JSON.stringify(layout)}`);
      assert.ok(layout.content[0] >= CONTENT_MIN_PX - 0.5, `${path} at 800 px keeps its text column: ${JSON.stringify(layout)}`);
    }

    if (screens) {
      await page.setViewportSize({ width: 1280, height: 800 });
      for (const [path, name] of [
        ["/app/skills", "list-table-skills"],
        ["/app/approvals", "list-table-approvals"],
      ] as const) {
        await openList(page, path);
        await shootSignedInVariants(bench, () => openSignedInPage(page, bench.consoleURL, path, "[data-slot=data-table-row]", 30_000), name);
      }
    }
  },
  { timeout: 240_000 },
);
