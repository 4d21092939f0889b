import { describe, expect, it } from "vitest";
import { emptyComposerSlice, reduceComposer } from "./composer-slice";
import { emptyNoticesSlice, reduceNotices } from "./notices-slice";
import { emptyRequestsSlice, reduceRequests } from "./requests-slice";
import { emptyRuntimeSlice, reduceRuntime } from "./runtime-slice";
import { emptyTimelineSlice, reduceTimeline } from "./timeline-slice";

// Each slice changes only through its reducer; a change that changes nothing keeps the slice
// object, so views reading it do not redraw.
describe("store slices", () => {
  const cases: Array<[string, () => { before: unknown; after: unknown }]> = [
    [
      "runtime: removing an absent status",
      () => {
        const s = emptyRuntimeSlice();
        return { before: s, after: reduceRuntime(s, { type: "status", sessionId: "a", status: "" }) };
      },
    ],
    [
      "runtime: clearing no overlays",
      () => {
        const s = emptyRuntimeSlice();
        return { before: s, after: reduceRuntime(s, { type: "clear-overlays" }) };
      },
    ],
    [
      "runtime: dropping an unknown session",
      () => {
        const s = emptyRuntimeSlice();
        return { before: s, after: reduceRuntime(s, { type: "drop", sessionId: "a" }) };
      },
    ],
    [
      "requests: clearing an absent approval",
      () => {
        const s = emptyRequestsSlice();
        return { before: s, after: reduceRequests(s, { type: "approval", sessionId: "a", request: null }) };
      },
    ],
    [
      "composer: an empty guidance list for a session without one",
      () => {
        const s = emptyComposerSlice();
        return { before: s, after: reduceComposer(s, { type: "guidance", sessionId: "a", items: [] }) };
      },
    ],
    [
      "composer: removing unknown guidance",
      () => {
        const s = emptyComposerSlice();
        return { before: s, after: reduceComposer(s, { type: "remove-guidance", sessionId: "a", id: "x" }) };
      },
    ],
    [
      "timeline: a node change that changes nothing",
      () => {
        const s = emptyTimelineSlice();
        return { before: s, after: reduceTimeline(s, { type: "nodes", sessionId: "a", change: (l) => l }) };
      },
    ],
    [
      "timeline: dropping an unknown session",
      () => {
        const s = emptyTimelineSlice();
        return { before: s, after: reduceTimeline(s, { type: "drop", sessionId: "a", keepHidden: false }) };
      },
    ],
    [
      "notices: dismissing an unknown notice",
      () => {
        const s = emptyNoticesSlice();
        return { before: s, after: reduceNotices(s, { type: "dismiss", sessionId: "a", id: "x" }) };
      },
    ],
    [
      "notices: clearing a session without notices",
      () => {
        const s = emptyNoticesSlice();
        return { before: s, after: reduceNotices(s, { type: "clear", sessionId: "a" }) };
      },
    ],
  ];
  it.each(cases)("keeps the slice object for %s", (_, run) => {
    const { before, after } = run();
    expect(after).toBe(before);
  });

  it("drops a session from the timeline but keeps its hidden nodes when asked to", () => {
    let s = reduceTimeline(emptyTimelineSlice(), { type: "hide", sessionId: "a", nodeId: "user:1" });
    s = reduceTimeline(s, { type: "drop", sessionId: "a", keepHidden: true });
    expect(s.deletedMessageIdsBySession).toEqual({ a: ["user:1"] });
    expect(reduceTimeline(s, { type: "drop", sessionId: "a", keepHidden: false }).deletedMessageIdsBySession).toEqual(
      {},
    );
  });
});
