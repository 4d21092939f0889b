import { beforeEach, describe, expect, it } from "vitest";
import { createStorageAccess } from "@orvane/business/storage/local-storage";
import {
  parseSessionSnapshot,
  readSessionSnapshot,
  sessionSnapshotText,
  writeSessionSnapshot,
} from "./session-snapshot";
import { sessionRecordSchema } from "./session-record";

const record = (id: string) => ({ id, name: `s ${id}`, can_delete: true });
const snapshot = (over: Record<string, unknown> = {}) =>
  JSON.stringify({ principalID: "u 1", version: 2, value: [record("a1"), record("b2")], ...over });

describe("session snapshot", () => {
  it.each([
    { name: "the user's snapshot", text: snapshot(), user: "u 1", ids: ["a1", "b2"] },
    { name: "nobody signed in", text: snapshot(), user: "", ids: null },
    { name: "nothing stored", text: null, user: "u 1", ids: null },
    { name: "another user's", text: snapshot(), user: "u 2", ids: null },
    { name: "another version", text: snapshot({ version: 1 }), user: "u 1", ids: null },
    { name: "version as text", text: snapshot({ version: "2" }), user: "u 1", ids: null },
    { name: "no value", text: snapshot({ value: undefined }), user: "u 1", ids: null },
    { name: "value not a list", text: snapshot({ value: { id: "a1" } }), user: "u 1", ids: null },
    { name: "a broken record", text: snapshot({ value: [record("a1"), { id: 7 }] }), user: "u 1", ids: null },
    { name: "not JSON", text: '{"principalID":', user: "u 1", ids: null },
    { name: "JSON null", text: "null", user: "u 1", ids: null },
    {
      name: "ids that name no server session dropped",
      text: snapshot({ value: [record("offline-main"), record("c3"), record("1234567890123456")] }),
      user: "u 1",
      ids: ["c3"],
    },
    {
      name: "only the offline main session",
      text: snapshot({ value: [record("offline-main")] }),
      user: "u 1",
      ids: null,
    },
    { name: "an empty list", text: snapshot({ value: [] }), user: "u 1", ids: null },
  ])("$name", ({ text, user, ids }) => {
    const sessions = parseSessionSnapshot(text, user);
    expect(sessions?.map((s) => s.id) ?? null).toEqual(ids);
  });

  describe("in storage", () => {
    const store = createStorageAccess(() => localStorage);
    beforeEach(() => localStorage.clear());

    it("is kept under the user's percent-encoded key and read back only for that user", () => {
      const sessions = [sessionRecordSchema.parse(record("a1"))];
      writeSessionSnapshot("ann@x y", sessions, store);
      expect(localStorage.getItem("orvane.web.sessions_snapshot.v2.ann%40x%20y")).toBe(
        sessionSnapshotText("ann@x y", sessions),
      );
      expect(readSessionSnapshot("ann@x y", store)).toEqual(sessions);
      expect(readSessionSnapshot("bob", store)).toBeNull();
    });

    it("an empty list leaves the last snapshot", () => {
      writeSessionSnapshot("ann", [sessionRecordSchema.parse(record("a1"))], store);
      writeSessionSnapshot("ann", [], store);
      expect(readSessionSnapshot("ann", store)?.map((s) => s.id)).toEqual(["a1"]);
    });
  });
});
