import { describe, expect, it } from "vitest";
import { ChunkedList, CHUNK_SIZE } from "./chunked-list";
import { readSessionMessage, type SessionMessage } from "./session-message";
import {
  applyHistoryBatch,
  createHistoryTimeline,
  mapHistoryNodes,
  mergeLiveNodes,
  visibleNodes,
} from "./session-timeline-mapper";
import { sid } from "./test-support/ids";

const range = (from: number, count: number) => Array.from({ length: count }, (_, i) => from + i);
const BIG = CHUNK_SIZE * 6 + 17;

describe("chunked list", () => {
  it.each<[string, number, number, number[]]>([
    ["appends at the end", BIG, BIG, range(-5, 3)],
    ["inserts at the start", 0, 0, range(-5, 3)],
    ["inserts at a chunk boundary", CHUNK_SIZE, CHUNK_SIZE, range(-5, 700)],
    ["replaces across chunks", CHUNK_SIZE - 3, CHUNK_SIZE * 3 + 5, [-1]],
    ["removes a stretch", 10, CHUNK_SIZE * 2, []],
    ["removes everything", 0, BIG, []],
    ["replaces the last element", BIG - 1, BIG, [-9]],
  ])("%s like an array splice would", (_, start, end, items) => {
    const base = range(0, BIG);
    const list = ChunkedList.from(base);
    const next = list.replaceRange(start, end, items);
    const expected = base.slice();
    expected.splice(start, end - start, ...items);
    expect(next.toArray()).toEqual(expected);
    expect(next.length).toBe(expected.length);
    if (expected.length)
      expect([next.at(0), next.at(expected.length - 1), next.last()]).toEqual([
        expected[0],
        expected.at(-1),
        expected.at(-1),
      ]);
    expect(list.toArray()).toEqual(base); // the old list is untouched
    // chunks away from the edit are shared, not copied
    if (start > CHUNK_SIZE * 2) expect(next.chunks[0]).toBe(list.chunks[0]);
    expect(next.chunks.every((chunk) => chunk.length > 0 && chunk.length <= CHUNK_SIZE * 2)).toBe(true);
  });

  it("finds positions by binary search and filters with reuse", () => {
    const list = ChunkedList.from(range(0, BIG).map((n) => n * 2));
    expect([list.lowerBound((v) => v < 0), list.lowerBound((v) => v < 901), list.lowerBound(() => true)]).toEqual([
      0,
      451,
      BIG,
    ]);
    expect(() => list.at(BIG)).toThrow(RangeError);
    expect(list.filter(() => true)).toBe(list);
    const memo = new WeakMap<readonly number[], readonly number[]>();
    const quarters = (chunk: readonly number[]) => {
      let kept = memo.get(chunk);
      if (!kept) memo.set(chunk, (kept = chunk.filter((v) => v % 4 === 0)));
      return kept;
    };
    const odd = list.keepInChunks(quarters);
    expect(odd.length).toBe(Math.ceil(BIG / 2));
    expect(odd.toArray()).toEqual(list.filter((v) => v % 4 === 0).toArray());
    expect(list.keepInChunks(quarters).chunks[1]).toBe(odd.chunks[1]);
    expect(list.keepInChunks((chunk) => chunk)).toBe(list);
    expect(ChunkedList.from([]).replaceRange(0, 0, [])).toBe(ChunkedList.empty());
  });
});

const hex = (n: number) => n.toString(16).padStart(6, "0");
function message(n: number): SessionMessage {
  const id = hex(n);
  const raw =
    n % 3 === 0
      ? { id, role: "user", content: `q${n}` }
      : n % 3 === 1
        ? {
            id,
            role: "assistant",
            usage: { prompt_tokens: 1 },
            content: [{ type: "tool_call", tool_call: { id: `c${n}` } }],
          }
        : {
            id,
            role: "tool",
            content: [{ type: "tool_result", tool_result: { content: `r${n}`, tool_call_id: `c${n - 1}` } }],
          };
  return readSessionMessage(raw)!;
}
const t = (key: string) => key;

describe("a long history", () => {
  const base = range(1000, BIG).map(message);

  it.each<[string, number[], boolean]>([
    ["a batch at the end", range(1000 + BIG, 100), true],
    ["messages at the start", range(10, 5), true],
    [
      "replacements spread over many chunks",
      [1000, 1000 + CHUNK_SIZE * 2, 1000 + CHUNK_SIZE * 4 + 1, 1000 + BIG - 1],
      false,
    ],
  ])("maps %s exactly like a full mapping", (_, ns, sharesChunks) => {
    const timeline = createHistoryTimeline(base, t);
    const next = applyHistoryBatch(timeline, ns.map(message), t);
    expect(next.messages.toArray().map((m) => m.id)).toEqual(
      [...new Set([...base.map((m) => m.id), ...ns.map(hex)])].sort(),
    );
    expect(next.nodes.toArray()).toEqual(mapHistoryNodes(next.messages.toArray(), [], t));
    const shared = next.nodes.chunks.filter((chunk) => timeline.nodes.chunks.includes(chunk)).length;
    expect(shared > 0).toBe(sharesChunks);
  });

  it("hides tool nodes chunk by chunk", () => {
    const timeline = createHistoryTimeline(base, t);
    const merged = mergeLiveNodes(timeline, [], ["user:" + hex(1002)]);
    expect(merged.length).toBe(timeline.nodes.length - 1);
    const visible = visibleNodes(merged, false, sid("s1"), false, t);
    expect(visible.toArray()).toEqual(merged.toArray().filter((n) => n.kind !== "tool_message"));
  });
});
