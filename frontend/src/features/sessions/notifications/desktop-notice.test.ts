import { describe, expect, it } from "vitest";
import { desktopNoticeReason, followRun, type DesktopNoticeState, type SeenRequests } from "./desktop-notice";

const approval = { approval_id: "a1" };
const otherApproval = { approval_id: "a2" };
const question = { kind: "confirm" };
const state = (over: Partial<DesktopNoticeState> = {}): DesktopNoticeState => ({
  sessionId: "s1",
  approval: null,
  question: null,
  running: false,
  waiting: false,
  compressing: false,
  ...over,
});

describe("desktopNoticeReason", () => {
  it.each<[string, DesktopNoticeState | null, DesktopNoticeState, ReturnType<typeof desktopNoticeReason>]>([
    ["first sight of a session with an open approval", null, state({ approval }), null],
    ["switching to another session that waits", state(), state({ sessionId: "s2", approval }), null],
    ["a new approval request", state({ running: true }), state({ running: true, approval }), "approval"],
    ["the same approval request again", state({ approval }), state({ approval }), null],
    ["another approval after the first", state({ approval }), state({ approval: otherApproval }), "approval"],
    ["a new question", state({ running: true }), state({ running: true, question }), "question"],
    ["approval and question at once: the approval", state(), state({ approval, question }), "approval"],
    ["an answered request goes away", state({ approval }), state(), null],
    ["a run ends", state({ running: true }), state(), "finished"],
    ["a run ends on a question", state({ running: true }), state({ question }), "question"],
    [
      "a run stops to wait for the user before its request arrives",
      state({ running: true }),
      state({ waiting: true }),
      null,
    ],
    ["then the approval arrives", state({ waiting: true }), state({ waiting: true, approval }), "approval"],
    ["then the question arrives", state({ waiting: true }), state({ waiting: true, question }), "question"],
    ["a run starts", state(), state({ running: true }), null],
    ["nothing changes while running", state({ running: true }), state({ running: true }), null],
  ])("%s", (_, before, after, want) => {
    expect(desktopNoticeReason(before, after)).toBe(want);
  });
});

describe("a session's states in turn", () => {
  /** The reasons the states give one after another, as the workspace feeds them. */
  const reasons = (states: DesktopNoticeState[]) => {
    let before: DesktopNoticeState | null = null;
    const seen: SeenRequests = new Map();
    return states.map((raw) => {
      const after = followRun(before, raw);
      const reason = desktopNoticeReason(before, after, seen);
      before = after;
      return reason;
    });
  };
  const compressing = state({ compressing: true });
  const other = state({ sessionId: "s2" });

  it.each<[string, DesktopNoticeState[], ReturnType<typeof desktopNoticeReason>[]]>([
    ["a run compresses its context: not finished yet", [state({ running: true }), compressing], [null, null]],
    [
      "the run ends after compressing",
      [state({ running: true }), compressing, compressing, state()],
      [null, null, null, "finished"],
    ],
    [
      "the run goes on after compressing, then ends",
      [state({ running: true }), compressing, state({ running: true }), state()],
      [null, null, null, "finished"],
    ],
    [
      "the run asks for approval after compressing",
      [state({ running: true }), compressing, state({ waiting: true }), state({ waiting: true, approval })],
      [null, null, null, "approval"],
    ],
    ["the user's own compression is no run", [state(), compressing, state()], [null, null, null]],
    [
      "another session compressing is not this run",
      [state({ running: true }), state({ sessionId: "s2", compressing: true }), state({ sessionId: "s2" })],
      [null, null, null],
    ],
    [
      "the same request loaded again as a new object",
      [state({ approval }), state({ approval: { ...approval } })],
      [null, null],
    ],
    [
      "back in a session whose approval loads again",
      [state({ running: true }), state({ approval }), other, state(), state({ approval: { ...approval } })],
      [null, "approval", null, null, null],
    ],
    [
      "back in a session, a new request",
      [state({ approval }), other, state(), state({ approval: otherApproval })],
      [null, null, null, "approval"],
    ],
    [
      "the question of another session is not this one's",
      [state({ question }), other, state({ sessionId: "s2", running: true }), state({ sessionId: "s2", question })],
      [null, null, null, "question"],
    ],
  ])("%s", (_, states, want) => {
    expect(reasons(states)).toEqual(want);
  });
});
