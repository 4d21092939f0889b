// Timeline merge cost against history size. Merges a 100-message sync batch into
// histories of 1k, 10k and 100k messages, and applies 1,000 stream chunks to a
// live answer. Baseline, measured in the same run: mapping the whole merged
// history again (with the node cache), which is what an incremental merge avoids.
// Goal: the incremental merge and a chunk grow with the batch, not the history:
// from 1k to 100k messages (100x) their time grows less than 10x.
//
// Run: npx tsx --tsconfig frontend/tsconfig.json bench/timeline-merge.ts
import { readSessionMessage, type SessionMessage } from "../frontend/src/features/sessions/session-message";
import {
  applyHistoryBatch,
  createHistoryTimeline,
  mapHistoryNodes,
  mergeLiveNodes,
  type HistoryTimeline,
} from "../frontend/src/features/sessions/session-timeline-mapper";
import { createSessionRuntimeStore } from "../frontend/src/features/sessions/workspace-store";

const t = (key: string) => key;
const SIZES = [1_000, 10_000, 100_000];
const BATCH = 100;
const CHUNKS = 1_000;
const GROWTH_GOAL = 10;

const hexId = (n: number) => n.toString(16).padStart(12, "0");

/** A realistic mix: question, tool-call request, tool result, answer. */
function message(n: number, sessionId: string): SessionMessage {
  const id = hexId(n);
  const kind = n % 4;
  const raw =
    kind === 0
      ? { id, session_id: sessionId, role: "user", content: `question ${n}`, client_message_id: `cm-${n}` }
      : kind === 1
        ? {
            id,
            session_id: sessionId,
            role: "assistant",
            usage: { prompt_tokens: 100, completion_tokens: 10, total_tokens: 110 },
            content: [{ type: "tool_call", tool_call: { id: `call-${n}`, function: { name: "read_file" } } }],
          }
        : kind === 2
          ? {
              id,
              session_id: sessionId,
              role: "tool",
              name: "read_file",
              tool_input_preview: `{"path":"docs/file-${n}.md"}`,
              content: [{ type: "tool_result", tool_result: { content: `contents ${n}`, tool_call_id: `call-${n - 1}` } }],
            }
          : {
              id,
              session_id: sessionId,
              role: "assistant",
              content: [
                { type: "reasoning", reasoning: { text: `thinking ${n}` } },
                { type: "text", text: `answer ${n}` },
              ],
            };
  const parsed = readSessionMessage(raw);
  if (!parsed) throw new Error("bad fixture");
  return parsed;
}

function messages(from: number, count: number): SessionMessage[] {
  return Array.from({ length: count }, (_, i) => message(from + i, "s1"));
}

/** Median milliseconds per call over enough rounds to take about `budgetMs`. */
function timePerOp(run: () => unknown, budgetMs = 400): number {
  for (let i = 0; i < 3; i++) run();
  const samples: number[] = [];
  const started = performance.now();
  while (samples.length < 5 || (performance.now() - started < budgetMs && samples.length < 2000)) {
    const t0 = performance.now();
    run();
    samples.push(performance.now() - t0);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

const fmt = (ms: number) => (ms < 0.1 ? `${(ms * 1000).toFixed(1)} µs` : `${ms.toFixed(2)} ms`);

interface Row {
  size: number;
  append: number;
  replace: number;
  fullRemap: number;
  chunk: number;
  chunkWithView: number;
}

const rows: Row[] = [];
for (const size of SIZES) {
  const timeline: HistoryTimeline = createHistoryTimeline(messages(0x1000, size), t);
  const appendBatch = messages(0x1000 + size, BATCH);
  // The server re-sends the last 100 messages (same ids, new objects): a replace batch.
  const replaceBatch = messages(0x1000 + size - BATCH, BATCH);

  const append = timePerOp(() => applyHistoryBatch(timeline, appendBatch, t));
  const replace = timePerOp(() => applyHistoryBatch(timeline, replaceBatch, t));
  const merged = applyHistoryBatch(timeline, appendBatch, t);
  const fullRemap = timePerOp(() => mapHistoryNodes(merged.messages, timeline.nodes, t));

  // 1,000 chunks, each carrying the whole answer so far, applied to the store's live turn.
  const answerId = hexId(0x1000 + size + 1);
  let text = "";
  const chunkTexts = Array.from({ length: CHUNKS }, (_, i) => (text += `word${i} `));
  const store = createSessionRuntimeStore({ translate: t });
  let next = 0;
  const chunk = timePerOp(() => {
    store.upsertRuntimeAssistantTurn("s1", { messageId: answerId, text: chunkTexts[next++ % CHUNKS], reasoningContent: "" });
  });
  // The same with the timeline list a view draws (history nodes plus the live turn).
  const chunkWithView = timePerOp(() => {
    store.upsertRuntimeAssistantTurn("s1", { messageId: answerId, text: chunkTexts[next++ % CHUNKS], reasoningContent: "" });
    mergeLiveNodes(timeline, store.getState().localTimelineNodesBySession.s1 ?? []);
  });
  rows.push({ size, append, replace, fullRemap, chunk, chunkWithView });
}

console.log(`timeline-merge: ${BATCH}-message sync batch and ${CHUNKS} stream chunks (median per operation)`);
console.log("history  | append batch | replace batch | full re-map (baseline) | chunk    | chunk + view list");
for (const r of rows) {
  console.log(
    `${String(r.size).padStart(8)} | ${fmt(r.append).padStart(12)} | ${fmt(r.replace).padStart(13)} | ${fmt(r.fullRemap).padStart(10)} (${(r.fullRemap / r.append).toFixed(0)}x append) | ${fmt(r.chunk).padStart(8)} | ${fmt(r.chunkWithView)}`,
  );
}
const first = rows[0];
const last = rows[rows.length - 1];
const growth = (pick: (r: Row) => number) => pick(last) / pick(first);
const sizeGrowth = last.size / first.size;
console.log(
  `growth ${first.size} -> ${last.size} messages (${sizeGrowth}x): append x${growth((r) => r.append).toFixed(1)}, replace x${growth((r) => r.replace).toFixed(1)}, chunk x${growth((r) => r.chunk).toFixed(1)}, chunk + view list x${growth((r) => r.chunkWithView).toFixed(1)}, full re-map x${growth((r) => r.fullRemap).toFixed(1)}`,
);
const failed = [
  ["append batch", growth((r) => r.append)],
  ["replace batch", growth((r) => r.replace)],
  ["chunk", growth((r) => r.chunk)],
].filter(([, g]) => (g as number) >= GROWTH_GOAL);
if (failed.length > 0) {
  console.error(`timeline-merge: goal missed (growth >= ${GROWTH_GOAL}x): ${failed.map(([n, g]) => `${n} x${(g as number).toFixed(1)}`).join(", ")}`);
  process.exit(1);
}
console.log(`timeline-merge: goal met (growth < ${GROWTH_GOAL}x for batches and chunks)`);
