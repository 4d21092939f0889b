import { describe, expect, it } from "vitest";
import { overviewSchema, versionDetailSchema, versionSchema, type Version } from "../api/work-group-records";
import {
  activeGroupId,
  clampMenu,
  previewPath,
  decideConnection,
  defaultHistoryVersion,
  orderWorkGroups,
  runtimeText,
  shownData,
  titleInitial,
  versionLabel,
} from "./editor-rules";
import type { Graph } from "./graph";

const version = (id: string, status: string, no = 1): Version =>
  versionSchema.parse({ version_id: id, status, version_no: no });
const overview = (id: string, fields: Record<string, unknown> = {}) =>
  overviewSchema.parse({ work_group: { work_group_id: id }, ...fields });
const agents = (...ids: string[]) => ({ agents: ids.map((agent_id) => ({ agent_id })), updated_at: 0 });

describe("work group records", () => {
  it("fills absent fields: the default title, empty active sets dated by the group, null drafts", () => {
    const o = overview("g", { work_group: { work_group_id: "g", created_at: "12", updated_at: 0 } });
    expect(o.work_group.title).toBe("未命名工作编排");
    expect(o.agents).toEqual({ agents: [], work_group_id: "g", updated_at: 12 });
    expect(o.edges.updated_at).toBe(12);
    expect([o.active_version, o.draft_version, o.draft_agents, o.draft_edges]).toEqual([null, null, null, null]);
  });

  it("refuses an overview without a work group id and a version of an unknown status", () => {
    expect(overviewSchema.safeParse({ work_group: {} }).success).toBe(false);
    expect(versionSchema.safeParse({ version_id: "v", status: "deleted" }).success).toBe(false);
  });
});

describe("list order and the active group", () => {
  const list = [
    overview("old", { work_group: { work_group_id: "old", updated_at: 5 } }),
    overview("edges", { work_group: { work_group_id: "edges", updated_at: 1 }, edges: { edges: [], updated_at: 30 } }),
    overview("agents", { work_group: { work_group_id: "agents", updated_at: 1 }, agents: { updated_at: 20 } }),
    overview("tie", { work_group: { work_group_id: "tie", updated_at: 5 } }),
  ];

  it("orders by the latest change of the group, its agents or its edges; ties keep the server's order", () => {
    expect(orderWorkGroups(list).map((o) => o.work_group.work_group_id)).toEqual(["edges", "agents", "old", "tie"]);
  });

  it.each([
    ["agents", "agents"],
    ["gone", "old"],
    ["", "old"],
  ])("chosen %j gives %j", (chosen, active) => {
    expect(activeGroupId(list, chosen)).toBe(active);
  });

  it("has no active group when none is listed", () => {
    expect(activeGroupId([], "x")).toBe("");
  });

  it.each([
    ["  release ", "R"],
    ["工作", "工"],
    ["   ", ""],
  ])("initial of %j is %j", (title, initial) => {
    expect(titleInitial(title)).toBe(initial);
  });
});

describe("versions", () => {
  it.each([
    ["the first archived one", [version("d", "draft"), version("a", "active"), version("h", "archived")], "a", "h"],
    ["the active one when none is archived", [version("d", "draft"), version("a", "active")], "a", "a"],
    ["the first when the active id is unknown", [version("d", "draft"), version("a", "active")], "x", "d"],
    ["none without versions", [], "a", null],
  ] as const)("default history version: %s", (_name, versions, activeId, expected) => {
    expect(defaultHistoryVersion(versions, activeId)?.version_id ?? null).toBe(expected);
  });

  it.each([
    [version("d", "draft", 4), { key: "workGroups.versionDraft" }],
    [version("a", "active", 3), { key: "workGroups.versionCurrent", no: 3 }],
    [version("h", "archived", 0), { key: "workGroups.versionHistory", no: 1 }],
  ])("label of %o", (v, label) => {
    expect(versionLabel(v)).toEqual(label);
  });
});

describe("shown data", () => {
  const active = version("a", "active", 1);
  const draft = version("d", "draft", 2);
  const withDraft = overview("g", {
    agents: agents("m", "w1"),
    active_version: active,
    draft_version: draft,
    draft_agents: agents("m", "w1", "w2"),
    draft_edges: null,
  });
  const detail = versionDetailSchema.parse({
    work_group: { work_group_id: "g" },
    version: version("h", "archived"),
    agents: agents("m"),
    edges: {},
  });
  const ids = (d: ReturnType<typeof shownData>) => [d.agents.map((a) => a.agent_id), d.version?.version_id ?? null];

  it.each([
    ["production shows the active sets", "production", null, [["m", "w1"], "a"]],
    ["draft shows the draft sets (edges fall back to the active ones)", "draft", null, [["m", "w1", "w2"], "d"]],
    ["history shows the loaded version", "history", detail, [["m"], "h"]],
    ["history while the version loads shows the active sets and no version", "history", null, [["m", "w1"], null]],
  ] as const)("%s", (_name, mode, loaded, expected) => {
    expect(ids(shownData(withDraft, mode, loaded))).toEqual(expected);
  });

  it("draft mode without a draft shows the active sets", () => {
    const plain = overview("g", { agents: agents("m"), active_version: active });
    expect(ids(shownData(plain, "draft", null))).toEqual([["m"], null]);
  });
});

describe("runtime text", () => {
  it.each([
    ["running", "", { key: "workGroups.runtimeRunning" }],
    ["guidance_queued", "", { key: "workGroups.runtimeGuidanceQueued" }],
    ["compressing", "", { key: "workGroups.runtimeCompressing" }],
    ["waiting_approval", "", { key: "workGroups.runtimeWaiting" }],
    ["waiting_anything", "", { key: "workGroups.runtimeWaiting" }],
    ["idle", "done", { key: "workGroups.idleLastRoundDone" }],
    ["created", "error", { key: "workGroups.idleLastRoundError" }],
    ["idle", "interrupted", { key: "workGroups.idleLastRoundInterrupted" }],
    ["idle", "other", { key: "workGroups.idle" }],
    ["finalized", "done", { text: "finalized" }],
    ["", "done", { key: "workGroups.notRun" }],
  ])("%j after %j", (status, lastRound, expected) => {
    expect(runtimeText(status, lastRound)).toEqual(expected);
  });
});

describe("connecting agents", () => {
  const node = (agentId: string) => ({ agentId }) as Graph["nodes"][number];
  const graph: Graph = { nodes: [node("m"), node("a"), node("b")], edges: [{ id: "e1", source: "a", target: "b" }] };

  it.each([
    ["a missing source clears", "gone", "a", { kind: "clear" }],
    ["a missing target clears", "a", "gone", { kind: "clear" }],
    ["the same agent is refused", "a", "a", { kind: "self", agentId: "a" }],
    ["an existing edge is selected", "a", "b", { kind: "duplicate", edgeId: "e1", agentId: "b" }],
    ["the reverse direction is a new edge", "b", "a", { kind: "create", source: "b", target: "a" }],
    ["another pair is created", "m", "a", { kind: "create", source: "m", target: "a" }],
  ] as const)("%s", (_name, source, target, expected) => {
    expect(decideConnection(graph, source, target)).toEqual(expected);
  });
});

describe("context menu placement", () => {
  it.each([
    [
      [100, 200],
      [100, 200],
    ],
    [
      [2, 3],
      [8, 8],
    ],
    [
      [1190, 810],
      [1180 - 168, 820 - 164],
    ],
  ])("pointer %j opens the menu at %j in a 1180 x 820 window", ([x, y], expected) => {
    expect(clampMenu(x, y, 1180, 820)).toEqual({ x: expected[0], y: expected[1] });
  });
});

describe("connection preview", () => {
  it.each([
    ["down, short: at least 72", { x: 0, y: 0 }, { x: 10, y: 40 }, "M 0 0 C 0 72, 10 -32, 10 40"],
    ["down, long: half the distance", { x: 0, y: 0 }, { x: 50, y: 300 }, "M 0 0 C 0 150, 50 150, 50 300"],
    ["up", { x: 0, y: 0 }, { x: 0, y: -200 }, "M 0 0 C 0 -100, 0 -100, 0 -200"],
    ["sideways to the left", { x: 0, y: 0 }, { x: -400, y: 20 }, "M 0 0 C -200 0, -200 20, -400 20"],
  ])("%s", (_name, from, to, path) => {
    expect(previewPath(from, to)).toBe(path);
  });
});
