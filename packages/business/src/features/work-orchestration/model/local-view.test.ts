import { describe, expect, it } from "vitest";
import { createStorageAccess } from "../../../storage/local-storage";
import {
  clearLocalViews,
  dropStaleEntries,
  emptyLocalView,
  localViewKey,
  mergeLayout,
  moveNode,
  parseLocalView,
  readLocalView,
  setOverride,
  writeLocalView,
} from "./local-view";

function memoryStorage(): Storage {
  const map = new Map<string, string>();
  return {
    get length() {
      return map.size;
    },
    key: (i) => [...map.keys()][i] ?? null,
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => void map.set(k, String(v)),
    removeItem: (k) => void map.delete(k),
    clear: () => map.clear(),
  };
}

describe("localViewKey", () => {
  it.each([
    ["u1", "g1", "orvane.work-orchestration.ui.v3.u1.g1"],
    ["a b/é", "g1", "orvane.work-orchestration.ui.v3.a%20b%2F%C3%A9.g1"],
    ["", "g1", null],
    ["u1", "", null],
  ])("user %j and group %j", (user, group, key) => {
    expect(localViewKey(user, group)).toBe(key);
  });
});

describe("parseLocalView", () => {
  it.each([
    ["nothing stored", null, emptyLocalView()],
    ["corrupt text", "{not json", emptyLocalView()],
    ["an array", "[]", emptyLocalView()],
    ["a number", "42", emptyLocalView()],
    [
      "a non-numeric coordinate drops every position",
      JSON.stringify({ positions: { a: { x: 1, y: 2 }, b: { x: "3", y: 4 } }, updatedAt: 5 }),
      { overrides: {}, positions: {}, updatedAt: 5 },
    ],
    ["positions that are a list", JSON.stringify({ positions: [{ x: 1, y: 2 }] }), emptyLocalView()],
    ["a string time", JSON.stringify({ updatedAt: "5" }), emptyLocalView()],
    [
      "an agent id that names an object's own property stays an entry",
      '{"overrides":{"__proto__":{"title":"P"}},"positions":{"__proto__":{"x":1,"y":2}}}',
      {
        overrides: JSON.parse('{"__proto__":{"title":"P"}}'),
        positions: JSON.parse('{"__proto__":{"x":1,"y":2}}'),
        updatedAt: 0,
      },
    ],
    [
      "overrides keep only object entries, valid definitions and string titles",
      JSON.stringify({
        overrides: { a: "x", b: { title: 3, agentDefinition: { current_role: "bad" } }, c: { title: "T" } },
      }),
      { overrides: { b: {}, c: { title: "T" } }, positions: {}, updatedAt: 0 },
    ],
  ])("reads %s", (_name, raw, view) => {
    expect(parseLocalView(raw)).toEqual(view);
  });

  it("keeps a valid override definition with its defaults filled in", () => {
    const view = parseLocalView(
      JSON.stringify({
        overrides: { a: { agentDefinition: { id: "", current_role: { role_name: "N" } } } },
        positions: { a: { x: 1.5, y: -2 } },
      }),
    );
    expect(view.overrides.a.agentDefinition?.current_role.role_name).toBe("N");
    expect(view.overrides.a.agentDefinition?.visibility).toBe("public");
    expect(view.positions).toEqual({ a: { x: 1.5, y: -2 } });
  });
});

describe("stored views", () => {
  it("writes, reads back and updates positions, overrides and layouts with their time", () => {
    const store = createStorageAccess(memoryStorage);
    const storage = memoryStorage();
    const access = createStorageAccess(() => storage);
    let view = moveNode(emptyLocalView(), "a", { x: 10, y: 20 }, 100);
    view = setOverride(view, "b", { title: "B" }, 200);
    view = mergeLayout(view, { c: { x: 1, y: 1 }, a: { x: 0, y: 0 } }, 300);
    writeLocalView(access, "u1", "g1", view);
    expect(readLocalView(access, "u1", "g1")).toEqual({
      overrides: { b: { title: "B" } },
      positions: { a: { x: 0, y: 0 }, c: { x: 1, y: 1 } },
      updatedAt: 300,
    });
    expect(readLocalView(access, "u2", "g1")).toEqual(emptyLocalView());
    // without a user nothing is written
    writeLocalView(store, "", "g1", view);
    expect(store.keys()).toEqual([]);
  });

  it("clears the user's views and every older view, and leaves other users' views", () => {
    const storage = memoryStorage();
    const access = createStorageAccess(() => storage);
    for (const key of [
      "orvane.work-orchestration.ui.v3.u1.g1",
      "orvane.work-orchestration.ui.v3.u1.g2",
      "orvane.work-orchestration.ui.v3.u10.g1",
      "orvane.work-orchestration.ui.v2.u9.g1",
      "orvane.web.auth",
    ])
      storage.setItem(key, "{}");
    clearLocalViews(access, "u1");
    expect(access.keys().sort()).toEqual(["orvane.web.auth", "orvane.work-orchestration.ui.v3.u10.g1"]);
  });
});

describe("dropStaleEntries", () => {
  const view = {
    overrides: { a: { title: "A" }, gone: { title: "G" } },
    positions: { a: { x: 1, y: 1 }, management: { x: 2, y: 2 }, gone: { x: 3, y: 3 } },
    updatedAt: 42,
  };

  it.each([
    [
      "drops the positions and overrides of agents the group no longer has",
      ["a", "management"],
      { overrides: { a: { title: "A" } }, positions: { a: { x: 1, y: 1 }, management: { x: 2, y: 2 } } },
    ],
    [
      "keeps an override of an agent without a stored position",
      ["gone"],
      { overrides: { gone: { title: "G" } }, positions: { gone: { x: 3, y: 3 } } },
    ],
    ["an empty group leaves nothing", [], { overrides: {}, positions: {} }],
  ])("%s", (_name, live, kept) => {
    expect(dropStaleEntries(view, new Set(live))).toEqual({ ...kept, updatedAt: 42 });
  });

  it("gives the same view back when nothing is stale, so nothing is written again", () => {
    expect(dropStaleEntries(view, new Set(["a", "management", "gone", "new"]))).toBe(view);
    const empty = emptyLocalView();
    expect(dropStaleEntries(empty, new Set())).toBe(empty);
  });

  it("does not take an inherited name for a stored agent", () => {
    const stored = parseLocalView('{"positions":{"__proto__":{"x":1,"y":2},"a":{"x":3,"y":4}}}');
    expect(dropStaleEntries(stored, new Set(["a"])).positions).toEqual({ a: { x: 3, y: 4 } });
  });
});
