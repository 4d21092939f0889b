import { describe, expect, it } from "vitest";
import {
  autosaveReducer,
  hasUnsavedText,
  initialAutosave,
  wantsAutosave,
  type AutosaveEvent,
  type AutosaveState,
} from "./autosave";

function run(start: AutosaveState, events: AutosaveEvent[]): AutosaveState {
  return events.reduce(autosaveReducer, start);
}

const saved = () => initialAutosave("base", true);
const edit = (text: string): AutosaveEvent => ({ type: "edited", text });
const start: AutosaveEvent = { type: "saveStarted" };
const ok = (id: number): AutosaveEvent => ({ type: "saveSucceeded", id });
const fail = (id: number, error = "down", conflict = false): AutosaveEvent => ({
  type: "saveFailed",
  id,
  error,
  conflict,
});

describe("autosave", () => {
  it.each<[string, AutosaveState, AutosaveEvent[], Partial<AutosaveState>, boolean]>([
    ["starts saved when editable", saved(), [], { status: "saved" }, false],
    [
      "starts idle when not editable and ignores edits",
      initialAutosave("x", false),
      [edit("y"), start],
      { status: "idle", text: "x" },
      false,
    ],
    ["an edit makes it dirty", saved(), [edit("base!")], { status: "dirty", text: "base!" }, true],
    [
      "typing and reverting shows saved and wants no save",
      saved(),
      [edit("base!"), edit("base")],
      { status: "saved" },
      false,
    ],
    ["a save in flight", saved(), [edit("a"), start], { status: "saving", inFlight: { id: 1, text: "a" } }, false],
    [
      "a successful save",
      saved(),
      [edit("a"), start, ok(1)],
      { status: "saved", lastSaved: "a", inFlight: null },
      false,
    ],
    [
      "a failed save keeps the text and shows the error",
      saved(),
      [edit("a"), start, fail(1, "server down")],
      { status: "error", text: "a", lastSaved: "base", error: "server down" },
      false,
    ],
    [
      "a conflict is marked",
      saved(),
      [edit("a"), start, fail(1, "changed elsewhere", true)],
      { status: "error", conflict: true },
      false,
    ],
    [
      "an edit after a failure clears the error and saves again",
      saved(),
      [edit("a"), start, fail(1), edit("ab")],
      { status: "dirty", error: "", conflict: false },
      true,
    ],
    [
      "a retry after a failure sends the kept text",
      saved(),
      [edit("a"), start, fail(1), start],
      { status: "saving", inFlight: { id: 2, text: "a" } },
      false,
    ],
    [
      "recovery after a failure",
      saved(),
      [edit("a"), start, fail(1), start, ok(2)],
      { status: "saved", lastSaved: "a", error: "" },
      false,
    ],
    [
      "an edit during a save stays dirty after it succeeds",
      saved(),
      [edit("a"), start, edit("ab"), ok(1)],
      { status: "dirty", lastSaved: "a", text: "ab" },
      true,
    ],
    [
      "an edit during a save is not marked failed when that save fails",
      saved(),
      [edit("a"), start, edit("ab"), fail(1)],
      { status: "dirty", error: "" },
      true,
    ],
    [
      "a stale result does not touch the state",
      saved(),
      [edit("a"), start, ok(7), fail(9)],
      { status: "saving", lastSaved: "base" },
      false,
    ],
    [
      "no second save while one is in flight",
      saved(),
      [edit("a"), start, edit("ab"), start],
      { inFlight: { id: 1, text: "a" } },
      false,
    ],
    ["nothing to save starts nothing", saved(), [start], { status: "saved", inFlight: null }, false],
  ])("%s", (_name, initial, events, expected, wants) => {
    const state = run(initial, events);
    expect(state).toMatchObject(expected);
    expect(wantsAutosave(state)).toBe(wants);
  });

  it("counts kept text from an earlier editor as unsaved", () => {
    const restored = initialAutosave("kept edit", true, "server text");
    expect(restored.status).toBe("dirty");
    expect(hasUnsavedText(restored)).toBe(true);
    expect(hasUnsavedText(run(restored, [start, ok(1)]))).toBe(false);
  });
});
