import { describe, expect, it } from "vitest";
import { agentDefinitionSchema } from "../../agent-definitions";
import {
  autoLayout,
  buildGraph,
  managementPosition,
  nodeKeys,
  workerPositions,
  type GroupAgent,
  type GroupEdge,
} from "./graph";
import { emptyLocalView, type LocalView } from "./local-view";

const texts = { managementTitle: "Manager", managementDescription: "Coordinates", agentDescription: "Works" };
const agent = (id: string, fields: Partial<GroupAgent> = {}): GroupAgent => ({
  agent_id: id,
  role: "agent",
  agent_definition: null,
  session_id: `s-${id}`,
  session_runtime: null,
  created_at: 0,
  ...fields,
});
const edge = (source: string, target: string, id = ""): GroupEdge => ({
  edge_id: id,
  source_agent_id: source,
  target_agent_id: target,
});
const graph = (agents: GroupAgent[], edges: GroupEdge[] = [], view: LocalView = emptyLocalView(), draft = false) =>
  buildGraph({ agents, edges, managementSessionId: "s-mgmt", view, draft, texts });

describe("default positions", () => {
  it.each([
    [2, 1, [180, 376]],
    [5, 2, [180, 180, 376, 376, 572]],
    [17, 4, undefined],
  ] as const)("%i workers sit in %i column(s)", (n, columns, ys) => {
    const positions = workerPositions(n);
    expect(new Set(positions.map((p) => p.x)).size).toBe(columns);
    if (ys) expect(positions.map((p) => p.y)).toEqual(ys);
  });

  it("centres the management card and spaces one column by the gap", () => {
    expect(managementPosition()).toEqual({ x: 478, y: 40 });
    // one column: gap = floor((1180 - 224) / 2) = 478
    expect(workerPositions(1)).toEqual([{ x: 478, y: 180 }]);
  });
});

describe("buildGraph", () => {
  it("orders workers by creation then session id, and names and describes nodes by their fallbacks", () => {
    const def = agentDefinitionSchema.parse({
      id: "def-r",
      current_role: { role_name: "Researcher", role_brief: "Reads" },
    });
    const g = graph([
      agent("w2", { created_at: 5, session_id: "b" }),
      agent("w1", { created_at: 5, session_id: "a", agent_definition: def }),
      agent("w0", { created_at: 1, agent_definition: agentDefinitionSchema.parse({ id: "def-only" }) }),
      agent("m", { role: "management", session_id: "" }),
    ]);
    expect(g.nodes.map((n) => [n.agentId, n.title, n.description, n.sessionId])).toEqual([
      ["m", "Manager", "Coordinates", "s-mgmt"],
      ["w0", "def-only", "Works", "s-w0"],
      ["w1", "Researcher", "Reads", "a"],
      ["w2", "Agent 3", "Works", "b"],
    ]);
  });

  it("adds a management node keyed 'management' when the group has none", () => {
    const g = graph([agent("w")]);
    expect(g.nodes[0]).toMatchObject({ agentId: "management", role: "management", nodeId: "", sessionId: "s-mgmt" });
  });

  it.each([
    ["an edge by session id attaches to the agent", [edge("s-a", "b")], [["a->b", "a", "b"]]],
    ["an edge to a missing agent is dropped", [edge("a", "ghost"), edge("nobody", "b")], []],
    ["a self-edge is dropped, also through a session id", [edge("a", "a"), edge("a", "s-a")], []],
    [
      "repeats of a pair draw one edge, the first wins",
      [edge("a", "b", "e1"), edge("s-a", "s-b", "e2")],
      [["e1", "a", "b"]],
    ],
    [
      "a cycle keeps all its edges",
      [edge("a", "b"), edge("b", "a")],
      [
        ["a->b", "a", "b"],
        ["b->a", "b", "a"],
      ],
    ],
  ] as const)("%s", (_name, edges, expected) => {
    const g = graph([agent("m", { role: "management" }), agent("a"), agent("b")], [...edges]);
    expect(g.edges.map((e) => [e.id, e.source, e.target])).toEqual(expected);
  });
});

describe("local view merge", () => {
  const overridden = agentDefinitionSchema.parse({
    id: "",
    current_role: { role_name: "Local name", role_brief: "Local prompt" },
  });
  const view: LocalView = {
    overrides: { a: { agentDefinition: overridden, title: "Local title" }, b: { title: "" } },
    positions: { a: { x: 7, y: 9 }, management: { x: 1, y: 2 } },
    updatedAt: 1,
  };
  const agents = [
    agent("a", {
      agent_definition: agentDefinitionSchema.parse({ id: "d", current_role: { role_name: "Server name" } }),
    }),
    agent("b"),
  ];

  it.each([
    ["draft mode applies overrides and positions", true, ["Local title", "Local prompt", 7, 9]],
    ["other modes apply positions only", false, ["Server name", "Works", 7, 9]],
  ] as const)("%s", (_name, draft, [title, description, x, y]) => {
    const node = graph(agents, [], view, draft).nodes.find((n) => n.agentId === "a")!;
    expect([node.title, node.description, node.x, node.y]).toEqual([title, description, x, y]);
  });

  it("keeps defaults for agents without a stored position and an empty override title falls back", () => {
    const g = graph(agents, [], view, true);
    expect(g.nodes[0]).toMatchObject({ agentId: "management", x: 1, y: 2 });
    const b = g.nodes.find((n) => n.agentId === "b")!;
    expect([b.title, b.x, b.y]).toEqual(["Agent 2", workerPositions(2)[1].x, workerPositions(2)[1].y]);
  });

  it("reads only a view's own entries, whatever an agent id reads", () => {
    const agents = [agent("constructor"), agent("toString")];
    const g = graph(agents, [], emptyLocalView(), true);
    for (const [i, n] of g.nodes.slice(1).entries()) {
      expect([n.title, n.x, n.y]).toEqual([`Agent ${i + 1}`, workerPositions(2)[i].x, workerPositions(2)[i].y]);
    }
  });
});

describe("node keys", () => {
  it.each([
    ["a set with its manager", [[agent("m", { role: "management" }), agent("a")]], ["m", "a"]],
    ["a set without a manager keeps the stand-in card's key", [[agent("a")]], ["management", "a"]],
    ["an agent without id is keyed by its session", [[agent("", { session_id: "s-x" })]], ["management", "s-x"]],
    [
      "several sets give their union",
      [
        [agent("m", { role: "management" }), agent("a")],
        [agent("m", { role: "management" }), agent("b")],
      ],
      ["m", "a", "b"],
    ],
    ["no sets, no keys", [], []],
  ] as const)("%s", (_name, sets, keys) => {
    expect([...nodeKeys(sets)]).toEqual(keys);
  });
});

describe("autoLayout", () => {
  const ids = (names: string[]) => [
    agent("m", { role: "management" }),
    ...names.map((n, i) => agent(n, { created_at: i })),
  ];

  it("layers a chain by its edges", () => {
    const g = graph(ids(["a", "b"]), [edge("m", "a"), edge("a", "b")]);
    const p = autoLayout(g);
    expect([p.m.y, p.a.y, p.b.y]).toEqual([48, 256, 464]);
    expect(p.m.x).toBe(478);
  });

  it("puts a cycle of three, which no layer takes, in one row after the layers", () => {
    const g = graph(ids(["a", "b", "c"]), [edge("a", "b"), edge("b", "c"), edge("c", "a")]);
    const p = autoLayout(g);
    expect(p.m).toEqual({ x: 478, y: 48 });
    // row of 3: gap = floor((1180 - 672) / 4) = 127
    expect([p.a, p.b, p.c]).toEqual([
      { x: 127, y: 256 },
      { x: 478, y: 256 },
      { x: 829, y: 256 },
    ]);
  });

  it("wraps leftovers in rows of 4 and never lets the gap fall below 48", () => {
    const names = ["a", "b", "c", "d", "e"];
    const cycle = names.map((n, i) => edge(n, names[(i + 1) % names.length]));
    const p = autoLayout(graph(ids(names), cycle));
    expect(names.map((n) => p[n].y)).toEqual([256, 256, 256, 256, 464]);
    // seven unconnected nodes form one layer: gap = max(48, negative) = 48
    const seven = autoLayout(graph(ids(["a", "b", "c", "d", "e", "f"])));
    expect([seven.m.x, seven.a.x, seven.f.x]).toEqual([48, 320, 1680]);
  });
});
