import { describe, expect, it } from "vitest";
import { sessionRecordSchema, type SessionRecord } from "./session-record";
import {
  clampSidebarWidth,
  foldSessions,
  groupSessions,
  hasNextPage,
  removeSessionFromPages,
  replaceSessionInPages,
  sidebarRows,
  sidebarSessions,
} from "./session-list-groups";

const s = (id: string, over: Record<string, unknown> = {}): SessionRecord =>
  sessionRecordSchema.parse({ id, name: `n${id}`, can_delete: true, session_type: "sub", ...over });
const ids = (list: readonly SessionRecord[]) => list.map((x) => x.id);

describe("sidebar sessions", () => {
  const main = s("a0", { session_type: "main" });
  it.each([
    {
      name: "pages joined, main left out",
      pages: [[main, s("a1")], [s("a2")]],
      selected: undefined,
      searching: false,
      active: [],
      want: ["a1", "a2"],
    },
    {
      name: "a repeat across pages listed once",
      pages: [
        [s("a1"), s("a2")],
        [s("a2"), s("a3")],
      ],
      selected: undefined,
      searching: false,
      active: [],
      want: ["a1", "a2", "a3"],
    },
    {
      name: "selected session on a later page added at the end",
      pages: [[s("a1")]],
      selected: s("b9"),
      searching: false,
      active: [],
      want: ["a1", "b9"],
    },
    {
      name: "selected session not added during a search",
      pages: [[s("a1")]],
      selected: s("b9"),
      searching: true,
      active: [],
      want: ["a1"],
    },
    {
      name: "selected main session not added",
      pages: [[s("a1")]],
      selected: main,
      searching: false,
      active: [],
      want: ["a1"],
    },
    {
      name: "selected session already listed stays in place",
      pages: [[s("a1"), s("a2")]],
      selected: s("a1"),
      searching: false,
      active: [],
      want: ["a1", "a2"],
    },
    {
      name: "active sessions first, server order kept otherwise",
      pages: [[s("a1"), s("a2"), s("a3"), s("a4")]],
      selected: undefined,
      searching: false,
      active: ["a4", "a2"],
      want: ["a2", "a4", "a1", "a3"],
    },
  ])("$name", ({ pages, selected, searching, active, want }) => {
    expect(
      ids(sidebarSessions(pages, selected, searching, (x) => (active as readonly string[]).includes(x.id))),
    ).toEqual(want);
  });
});

describe("folders", () => {
  it.each([
    {
      name: "three sessions chained by parent form one folder under the topmost",
      list: [s("c3", { parent_session_id: "c2" }), s("c1"), s("c2", { parent_session_id: "c1" })],
      want: [["c1", ["c3", "c2"]]],
    },
    {
      name: "a missing parent makes its child a root",
      list: [s("c1", { parent_session_id: "gone" }), s("c2", { parent_session_id: "c1" })],
      want: [["c1", ["c2"]]],
    },
    {
      name: "a parent loop ends and its members share one folder",
      list: [s("c1", { parent_session_id: "c2" }), s("c2", { parent_session_id: "c1" })],
      want: [["c2", ["c1"]]],
    },
    {
      name: "unrelated sessions are folders of their own",
      list: [s("c1"), s("c2")],
      want: [
        ["c1", []],
        ["c2", []],
      ],
    },
  ])("$name", ({ list, want }) => {
    expect(foldSessions(list).map((f) => [f.root.id, ids(f.members)])).toEqual(want);
  });

  it("a parent outside the group does not pull a session out of it", () => {
    const groups = groupSessions([s("d1", { purpose: "project", parent_session_id: "a0" }), s("a0")]);
    expect(groups.project.map((f) => f.root.id)).toEqual(["d1"]);
    expect(ids(groups.session)).toEqual(["a0"]);
  });
});

describe("groups and rows", () => {
  const list = [
    s("a1"),
    s("p1", { purpose: "project" }),
    s("p2", { purpose: "project", parent_session_id: "p1" }),
    s("k1", { purpose: "connector" }),
    s("t1", { purpose: "team_agent" }),
    s("x1", { purpose: null }),
  ];
  const rowKeys = (collapsedGroups: string[], collapsedFolders: string[], searching: boolean, from = list) =>
    sidebarRows(groupSessions(from), new Set(collapsedGroups), new Set(collapsedFolders), searching).map((r) =>
      r.kind === "group"
        ? `[${r.group}${r.collapsed ? "+" : ""}]`
        : `${"  ".repeat(r.depth)}${r.session.id}${r.folder?.collapsed ? "+" : ""}`,
    );

  it.each([
    {
      name: "everything open",
      groups: [],
      folders: [],
      searching: false,
      want: ["[session]", "a1", "x1", "[project]", "p1", "  p2", "[connector]", "k1", "[team]", "t1"],
    },
    {
      name: "a collapsed group shows only its header",
      groups: ["session"],
      folders: [],
      searching: false,
      want: ["[session+]", "[project]", "p1", "  p2", "[connector]", "k1", "[team]", "t1"],
    },
    {
      name: "a collapsed folder hides its members",
      groups: [],
      folders: ["p1"],
      searching: false,
      want: ["[session]", "a1", "x1", "[project]", "p1+", "[connector]", "k1", "[team]", "t1"],
    },
    {
      name: "a search expands every group and folder",
      groups: ["session", "project"],
      folders: ["p1"],
      searching: true,
      want: ["[session]", "a1", "x1", "[project]", "p1", "  p2", "[connector]", "k1", "[team]", "t1"],
    },
  ])("$name", ({ groups, folders, searching, want }) => {
    expect(rowKeys(groups, folders, searching)).toEqual(want);
  });

  it("empty connector and team groups are not drawn; sessions and projects always are (not while searching)", () => {
    expect(rowKeys([], [], false, [s("a1")])).toEqual(["[session]", "a1", "[project]"]);
    expect(rowKeys([], [], true, [s("a1")])).toEqual(["[session]", "a1"]);
  });

  it("2,000 sessions in a long parent chain group without trouble", () => {
    const chain = Array.from({ length: 2000 }, (_, i) =>
      s(`e${i.toString(16)}`, { purpose: "project", parent_session_id: i > 0 ? `e${(i - 1).toString(16)}` : "" }),
    );
    const [folder] = groupSessions(chain).project;
    expect(folder.root.id).toBe("e0");
    expect(folder.members).toHaveLength(1999);
  });
});

describe("cached pages", () => {
  const pages = () => [
    { items: [s("a1"), s("a2")], page: 1, page_size: 2, total: 3 },
    { items: [s("a3")], page: 2, page_size: 2, total: 3 },
  ];
  it("a rename replaces only the page holding the session", () => {
    const before = pages();
    const after = replaceSessionInPages(before, s("a3", { name: "renamed" }));
    expect(after[0]).toBe(before[0]);
    expect(after[1].items[0].name).toBe("renamed");
    expect(before[1].items[0].name).toBe("na3");
  });
  it("a rename of a session not loaded changes nothing", () => {
    const before = pages();
    expect(replaceSessionInPages(before, s("zz")).every((page, i) => page === before[i])).toBe(true);
  });
  it("a delete drops the session and lowers that page's total", () => {
    const after = removeSessionFromPages(pages(), "a2");
    expect(ids(after[0].items)).toEqual(["a1"]);
    expect(after[0].total).toBe(2);
  });
  it.each([
    { page: 1, size: 20, total: 21, more: true },
    { page: 2, size: 20, total: 40, more: false },
    { page: 1, size: 20, total: 0, more: false },
  ])("page $page of $size with $total in all: more pages $more", ({ page, size, total, more }) => {
    expect(hasNextPage(page, size, total)).toBe(more);
  });
});

describe("sidebar width", () => {
  it.each([
    { width: 100, viewport: 1400, want: 240 },
    { width: 900, viewport: 1400, want: 576 },
    { width: 300, viewport: 1400, want: 300 },
    { width: 300, viewport: 250, want: 226 },
    { width: 300, viewport: 100, want: 160 },
  ])("$width px in a $viewport px window is $want px", ({ width, viewport, want }) => {
    expect(clampSidebarWidth(width, viewport)).toBe(want);
  });
});
