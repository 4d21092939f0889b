// The list tables of every page that has one, with records in them, at a 1,280 px window: every
// badge stays inside its cell, and one narrower than its label ends its text in an ellipsis and
// keeps the full text as its title. Tables keep the widths of their columns and scroll sideways
// where the view is narrower. Screenshots of the approvals and skills lists in both languages and
// colour modes.
import assert from "node:assert/strict";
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
import { navigateInPage, openSignedInPage } from "../fixtures/console-navigation.ts";
import { shootSignedInVariants } from "../fixtures/screenshots.ts";

after(closeBrowser);

const screens = process.env.ORVANE_E2E_SCREENS !== "0";

const PAGES = [
  "/app/skills",
  "/app/approvals",
  "/app/tools",
  "/app/mcp",
  "/app/secrets",
  "/app/agent-definitions",
  "/app/session-list",
  "/app/connections",
  "/app/triggers",
];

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
  for (const card of ["relay-chat", "mail-bridge", "team-hub"])
    await api(bench, "/connector-channels", { connector_card_id: card });
  await api(bench, "/tools/mcp", {
    name: "warehouse-search",
    endpoint: "http://127.0.0.1:9/mcp",
    api_key: "",
    headers: {},
  });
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

interface Badges {
  /** Badges drawn past the inner edge of their cell. */
  outside: string[];
  /** Badges whose text is cut without the full text in their title. */
  lost: string[];
  /** How many badges end their text in an ellipsis (the page's texts decide, so only reported). */
  shortened: number;
  /** How many badges were looked at. */
  seen: number;
}

function badges(page: Page): Promise<Badges> {
  return page.evaluate((selector) => {
    const scroller = document.querySelector<HTMLElement>(selector)!;
    const result = { outside: [] as string[], lost: [] as string[], shortened: 0, seen: 0 };
    for (const badge of scroller.querySelectorAll<HTMLElement>("td [data-slot=status-badge], td [data-slot=badge]")) {
      result.seen += 1;
      const cell = badge.closest("td")!;
      const inner = cell.getBoundingClientRect().right - parseFloat(getComputedStyle(cell).paddingRight);
      if (badge.getBoundingClientRect().right > inner + 0.5) result.outside.push(badge.textContent ?? "");
      const text = badge.querySelector<HTMLElement>("[data-slot=badge-text]");
      if (text !== null && text.scrollWidth > text.clientWidth) {
        result.shortened += 1;
        if (badge.title !== text.textContent) result.lost.push(text.textContent ?? "");
      }
    }
    return result;
  }, FRESH_TABLE);
}

const FRESH_TABLE = "[data-slot=data-table-scroll]:not([data-e2e-seen])";

/** Goes to a list page and waits for its own table (not the one of the page before) to have rows. */
async function openList(page: Page, path: string) {
  await page.evaluate(() => {
    for (const table of document.querySelectorAll("[data-slot=data-table-scroll]"))
      table.setAttribute("data-e2e-seen", "");
  });
  await navigateInPage(page, path);
  await page.waitForURL((url) => url.pathname === path);
  await page.locator(`${FRESH_TABLE} [data-slot=data-table-row]`).first().waitFor();
}

benchTest(
  "list tables: badges stay in their cells and keep their full text",
  async (bench) => {
    const { page } = bench;
    await seed(bench);
    await serverSetLanguage(bench, "en-US");
    await presetSignIn(bench);
    await openSignedInPage(page, bench.consoleURL, "/app/resources", "nav", 30_000);

    await page.setViewportSize({ width: 1280, height: 800 });
    let seen = 0;
    let shortened = 0;
    for (const path of PAGES) {
      await openList(page, path);
      const found = await badges(page);
      assert.deepEqual(found.outside, [], `${path}: badges drawn outside their cell`);
      assert.deepEqual(found.lost, [], `${path}: badges cut without their full text as title`);
      seen += found.seen;
      shortened += found.shortened;
    }
    // Some seeded labels (risk levels, the skills' summary state) are wider than a compact column,
    // so the shortened path is taken too.
    assert.ok(seen > 0 && shortened > 0, `badges seen ${seen}, shortened ${shortened}`);

    if (screens) {
      for (const [path, name] of [
        ["/app/skills", "list-table-skills"],
        ["/app/approvals", "list-table-approvals"],
      ] as const) {
        await openList(page, path);
        await shootSignedInVariants(
          bench,
          () => openSignedInPage(page, bench.consoleURL, path, "[data-slot=data-table-row]", 30_000),
          name,
        );
      }
    }
  },
  { timeout: 240_000 },
);
