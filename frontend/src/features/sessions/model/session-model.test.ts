import { describe, expect, it } from "vitest";
import { describeRuntimeStatus, lastRoundLabel, normaliseRuntimeStatus } from "./runtime-status";
import { mapSessionFilePath, sessionWorkingFolder } from "./session-files-path";
import { isRealSessionId, readSessionList, selectSession, sessionRecordSchema } from "./session-record";
import { sid } from "../test-support/ids";

const t = (key: string) => key;
const record = (id: string, session_type: string) => sessionRecordSchema.parse({ id, session_type, can_delete: false });

describe("sessions", () => {
  it.each([
    ["a1b2", true],
    ["ABCDEF", true],
    ["offline-main", false],
    ["1234567890123456", false],
    ["123456789012345", true],
    ["0000", false],
    ["main-1", false],
    ["", false],
  ])("%j is a real session id: %s", (id, real) => expect(isRealSessionId(id)).toBe(real));

  it("selects the address's session, else the first interactive one, else the first", () => {
    const list = [record("c1", "connector"), record("a1", "main"), record("b2", "sub")];
    expect(selectSession(list, sid("b2"))?.id).toBe("b2");
    expect(selectSession(list, sid("c1"))?.id).toBe("c1");
    expect(selectSession(list, sid("ffff"))?.id).toBe("a1");
    expect(selectSession([record("c1", "connector")], null)?.id).toBe("c1");
    expect(selectSession([], null)).toBeUndefined();
  });

  it("keeps the good records of a list with a bad one, defaulting the name and the usage", () => {
    const list = readSessionList([
      { id: "a1", can_delete: false, stats: { total_usage: null } },
      { name: "no id" },
      null,
    ]);
    expect(list.map((s) => [s.id, s.name, s.stats.total_usage.total_tokens])).toEqual([["a1", "未命名会话", 0]]);
  });
});

describe("runtime status", () => {
  it.each([
    ["created", "idle"],
    ["completed", "idle"],
    ["succeeded", "idle"],
    ["done", "idle"],
    ["failed", "error"],
    ["waiting_pending", "waiting_pending"],
  ])("reads %s as %s", (raw, status) => expect(normaliseRuntimeStatus(raw)).toBe(status));

  it.each<[string, string, string, boolean, boolean, boolean]>([
    ["running", "sessions.runtime.running", "active", true, false, false],
    ["compressing", "sessions.runtime.compressing", "active", true, true, false],
    ["waiting_approval", "sessions.runtime.waitingApproval", "blocked", false, true, true],
    ["finalized", "sessions.runtime.finalized", "success", false, true, false],
    ["interrupted", "sessions.runtime.interrupted", "idle", false, false, false],
    ["thinking-hard", "thinking-hard", "idle", false, false, false],
  ])("describes %s", (status, label, tone, active, blocking, needsUserAction) => {
    expect(describeRuntimeStatus(status, t)).toMatchObject({ label, tone, active, blocking, needsUserAction });
  });

  it("ends interrupted and failed rounds as idle and names the last round", () => {
    expect(describeRuntimeStatus("error", t).status).toBe("idle");
    expect(lastRoundLabel("interrupted", t)).toBe("sessions.runtime.lastRoundInterrupted");
    expect(lastRoundLabel("running", t)).toBe("");
  });
});

describe("session files", () => {
  it.each([
    ["workspace/docs/a.md", "workspace/docs/a.md"],
    ["sessions/a1/out.csv", "workspace/sessions/a1/out.csv"],
    ["artifacts/report.md", "workspace/sessions/a1/artifacts/report.md"],
    ["./tmp/x.txt", "workspace/sessions/a1/tmp/x.txt"],
    ["docs\\notes.md", "docs/notes.md"],
  ])("maps %s to %s", (path, mapped) => expect(mapSessionFilePath(path, "a1")).toBe(mapped));

  it("keeps the session's files in its working folder", () =>
    expect(sessionWorkingFolder("a1")).toBe("workspace/sessions/a1"));
});
