// Heavy script work in the real window, with the client's JavaScriptCore settings against the engine's
// defaults, started in turn in the same run:
//
//   bash scripts/with-xvfb.sh node --import tsx bench/window/script-speed.mts
//
// The client raises the executions a function needs before the optimising tier takes it (less compiled
// code kept after the start); this measures what that costs on work that runs long: a timeline of
// 3,000 messages parsed from JSON and built into the document (laid out, then removed), a
// 40,000-row table sorted, filtered and grouped, and 8,000 paragraphs tokenised by regular expressions.
// Each side is a fresh client (a value set in the environment is kept by the client, so the baseline
// sets the engine's defaults explicitly; both sides get the client's malloc tunables); each task runs
// BENCH_SCRIPT_REPEATS times (default 8) on the login page: its first run (where a later optimisation
// shows most) and the median of the rest. BENCH_SCRIPT_ROUNDS (default 4) alternating rounds. Prints
// per-task ratios client / defaults.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PageInspector } from "../../e2e/window/page-inspector.ts";
import { startInspectedClient } from "../../e2e/window/inspected-client.ts";
import { median } from "./stats.ts";

const ROUNDS = Number(process.env.BENCH_SCRIPT_ROUNDS ?? 4);
const REPEATS = Number(process.env.BENCH_SCRIPT_REPEATS ?? 8);
const DEFAULTS = {
  JSC_thresholdForOptimizeAfterWarmUp: "1000",
  JSC_thresholdForOptimizeAfterLongWarmUp: "1000",
  JSC_thresholdForOptimizeSoon: "1000",
};

// Each task is a function body run in the page; it returns a figure so no work can be skipped.
const TASKS: Record<string, string> = {
  timeline: `
    const list = [];
    for (let i = 0; i < 3000; i++)
      list.push({ id: "m" + i, role: i % 2 ? "assistant" : "user", at: 1700000000000 + i * 1000,
        parts: [{ kind: "text", text: "Message " + i + " " + "lorem ipsum dolor sit amet ".repeat(1 + (i % 7)) },
                { kind: "tool", name: "tool-" + (i % 13), ok: i % 5 !== 0 }] });
    const messages = JSON.parse(JSON.stringify(list));
    const root = document.createElement("div");
    for (const m of messages) {
      const row = document.createElement("article");
      row.className = "msg " + m.role;
      const head = document.createElement("header");
      head.textContent = m.role + " " + new Date(m.at).toISOString().slice(11, 19);
      row.appendChild(head);
      for (const p of m.parts) {
        const el = document.createElement(p.kind === "text" ? "p" : "code");
        el.textContent = p.kind === "text" ? p.text : p.name + (p.ok ? " ok" : " failed");
        row.appendChild(el);
      }
      root.appendChild(row);
    }
    document.body.appendChild(root);
    const height = root.offsetHeight;
    root.remove();
    return height;`,
  table: `
    const rows = [];
    for (let i = 0; i < 40000; i++)
      rows.push({ id: i, name: "item-" + ((i * 7919) % 40000), group: "g" + (i % 37), tokens: (i * 104729) % 100003, ok: i % 3 !== 0 });
    const sorted = rows.slice().sort((a, b) => a.name < b.name ? -1 : a.name > b.name ? 1 : a.id - b.id);
    const kept = sorted.filter((r) => r.ok && r.name.includes("1"));
    const groups = new Map();
    for (const r of kept) {
      const g = groups.get(r.group) ?? { count: 0, tokens: 0 };
      g.count++; g.tokens += r.tokens;
      groups.set(r.group, g);
    }
    let sum = 0;
    for (const [, g] of groups) sum += g.tokens / g.count;
    return Math.round(sum) + kept.length;`,
  text: `
    const words = ["agent", "**bold**", "\`code\`", "[link](https://example.com/a)", "plain", "_em_", "# title", "- item"];
    let tokens = 0;
    for (let i = 0; i < 8000; i++) {
      let para = "";
      for (let w = 0; w < 60; w++) para += words[(i * 31 + w * 17) % words.length] + " ";
      const re = /(\\*\\*[^*]+\\*\\*)|(\`[^\`]+\`)|(\\[[^\\]]+\\]\\([^)]+\\))|(_[^_]+_)|(^#+ .*)|(^- .*)|(\\S+)/gm;
      for (let m = re.exec(para); m; m = re.exec(para)) tokens += m.index & 1 ? 2 : 1;
    }
    return tokens;`,
};

async function side(env: Record<string, string>): Promise<Record<string, number[]>> {
  const home = mkdtempSync(join(tmpdir(), "orvane-script-speed-"));
  const { port, stop } = await startInspectedClient(home, { ...process.env, ...env });
  const times: Record<string, number[]> = {};
  try {
    const page = await PageInspector.connect(port, 120_000);
    try {
      await page.waitFor(`return location.pathname.startsWith("/login") && !!document.querySelector("form")`, 120_000);
      for (const [name, body] of Object.entries(TASKS)) {
        times[name] = [];
        for (let i = 0; i < REPEATS; i++) {
          const ms = await page.execute<number>(
            `const task = new Function(${JSON.stringify(body)}); const t = performance.now(); task(); return performance.now() - t;`,
          );
          times[name].push(ms);
        }
      }
    } finally {
      page.close();
    }
  } finally {
    await stop();
    rmSync(home, { recursive: true, force: true });
  }
  return times;
}

const results: { client: Record<string, number[]>; defaults: Record<string, number[]> }[] = [];
for (let r = 0; r < ROUNDS; r++) {
  // alternate which side starts first, so a busier moment falls on both alike
  const first = r % 2 === 0;
  const a = await side(first ? {} : DEFAULTS);
  const b = await side(first ? DEFAULTS : {});
  results.push(first ? { client: a, defaults: b } : { client: b, defaults: a });
}
for (const name of Object.keys(TASKS)) {
  for (const [what, pick] of [
    ["first run", (v: number[]) => v[0]],
    ["later runs", (v: number[]) => median(v.slice(1))],
  ] as const) {
    const client = results.map((r) => pick(r.client[name]));
    const defaults = results.map((r) => pick(r.defaults[name]));
    const ratios = results.map((_, i) => client[i] / defaults[i]);
    process.stdout.write(
      `script-speed: ${name.padEnd(8)} ${what.padEnd(10)} client ${median(client).toFixed(1)} ms, ` +
        `engine defaults ${median(defaults).toFixed(1)} ms, per-round ratio median ${median(ratios).toFixed(2)} ` +
        `(min ${Math.min(...ratios).toFixed(2)}, max ${Math.max(...ratios).toFixed(2)})\n`,
    );
  }
}
