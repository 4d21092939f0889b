// The work group as a graph: one node per agent, edges between known agents, default positions,
// and the automatic layout. Pure; the canvas draws what these return.
import type { AgentDefinition } from "../../agent-definitions";
import type { LocalView } from "./local-view";

export const CANVAS_WIDTH = 1180;
export const CARD_WIDTH = 224;
export const CARD_HEIGHT = 112;
export const MIN_ZOOM = 0.45;
export const MAX_ZOOM = 1.3;
export const INITIAL_VIEWPORT = { x: 0, y: 0, zoom: 0.85 } as const;
export const MANAGEMENT_AGENT_KEY = "management";

export interface GroupAgent {
  agent_id: string;
  role: "management" | "agent";
  agent_definition: AgentDefinition | null;
  session_id: string;
  session_runtime: {
    status: string;
    last_round_status: string;
    stats: { total_tool_calls: number; total_usage: { total_tokens: number } | null } | null;
  } | null;
  created_at: number;
}

export interface GroupEdge {
  edge_id: string;
  source_agent_id: string;
  target_agent_id: string;
}

export interface GraphNode {
  agentId: string;
  nodeId: string;
  role: "management" | "agent";
  title: string;
  description: string;
  definition: AgentDefinition | null;
  definitionId: string;
  sessionId: string;
  runtimeStatus: string;
  lastRoundStatus: string;
  totalTokens: number;
  totalToolCalls: number;
  x: number;
  y: number;
}

export interface GraphEdge {
  id: string;
  source: string;
  target: string;
}

export interface Graph {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

/** The texts a node falls back to, already translated. */
export interface GraphTexts {
  managementTitle: string;
  managementDescription: string;
  agentDescription: string;
}

export interface Position {
  x: number;
  y: number;
}

export function managementPosition(): Position {
  return { x: Math.floor((CANVAS_WIDTH - CARD_WIDTH) / 2), y: 40 };
}

/** Default positions of n workers: up to 4 columns below the management card. */
export function workerPositions(n: number): Position[] {
  const k = Math.max(1, n - 1);
  const columns = Math.min(4, Math.max(1, Math.ceil(Math.sqrt(k))));
  const gap = Math.max(48, Math.floor((CANVAS_WIDTH - columns * CARD_WIDTH) / Math.max(1, columns + 1)));
  return Array.from({ length: n }, (_, i) => ({
    x: gap + (i % columns) * (CARD_WIDTH + gap),
    y: 180 + Math.floor(i / columns) * 196,
  }));
}

const agentKey = (agent: GroupAgent) => agent.agent_id || agent.session_id;

/**
 * The node keys the graph of each agent set would have (the management card's key included, also
 * when the set has no management agent): the agents a local view may keep entries for.
 */
export function nodeKeys(agentSets: readonly (readonly GroupAgent[])[]): Set<string> {
  const keys = new Set<string>();
  for (const agents of agentSets) {
    if (!agents.some((a) => a.role === "management")) keys.add(MANAGEMENT_AGENT_KEY);
    for (const agent of agents) keys.add(agentKey(agent));
  }
  return keys;
}

/**
 * Builds the graph. `draft` applies the view's local agent overrides (draft mode only); stored
 * positions apply in every mode.
 */
export function buildGraph(input: {
  agents: readonly GroupAgent[];
  edges: readonly GroupEdge[];
  managementSessionId: string;
  view: LocalView;
  draft: boolean;
  texts: GraphTexts;
}): Graph {
  const { view, texts } = input;
  const management = input.agents.find((a) => a.role === "management") ?? null;
  const workers = input.agents
    .filter((a) => a !== management)
    .sort((a, b) => a.created_at - b.created_at || a.session_id.localeCompare(b.session_id));
  const defaults = workerPositions(workers.length);

  const node = (agent: GroupAgent | null, index: number, fallback: Position): GraphNode => {
    const isManagement = index < 0;
    const key = agent ? agentKey(agent) : MANAGEMENT_AGENT_KEY;
    // own entries only: an agent id may be any text, "constructor" included
    const override = input.draft && Object.hasOwn(view.overrides, key) ? view.overrides[key] : undefined;
    const definition = override?.agentDefinition ?? agent?.agent_definition ?? null;
    const roleName = definition?.current_role.role_name ?? "";
    const title =
      override?.title || roleName || (isManagement ? texts.managementTitle : definition?.id || `Agent ${index + 1}`);
    const runtime = agent?.session_runtime ?? null;
    const stored = Object.hasOwn(view.positions, key) ? view.positions[key] : undefined;
    return {
      agentId: key,
      nodeId: agent?.agent_id ?? "",
      role: isManagement ? "management" : "agent",
      title,
      description:
        definition?.current_role.role_brief || (isManagement ? texts.managementDescription : texts.agentDescription),
      definition,
      definitionId: definition?.id ?? "",
      sessionId: (agent?.session_id ?? "") || (isManagement ? input.managementSessionId : ""),
      runtimeStatus: runtime?.status ?? "",
      lastRoundStatus: runtime?.last_round_status ?? "",
      totalTokens: runtime?.stats?.total_usage?.total_tokens ?? 0,
      totalToolCalls: runtime?.stats?.total_tool_calls ?? 0,
      x: stored ? stored.x : fallback.x,
      y: stored ? stored.y : fallback.y,
    };
  };

  const nodes = [node(management, -1, managementPosition()), ...workers.map((w, i) => node(w, i, defaults[i]))];
  const byAgent = new Map(nodes.map((n) => [n.agentId, n.agentId]));
  const bySession = new Map(nodes.filter((n) => n.sessionId).map((n) => [n.sessionId, n.agentId]));
  const resolve = (end: string) => byAgent.get(end) ?? bySession.get(end) ?? null;
  const seen = new Set<string>();
  const edges: GraphEdge[] = [];
  for (const edge of input.edges) {
    const source = resolve(edge.source_agent_id);
    const target = resolve(edge.target_agent_id);
    if (source === null || target === null || source === target) continue;
    const pair = JSON.stringify([source, target]);
    if (seen.has(pair)) continue;
    seen.add(pair);
    edges.push({ id: edge.edge_id || `${source}->${target}`, source, target });
  }
  return { nodes, edges };
}

/**
 * The automatic layout: nodes layered along their edges (sources first); nodes on cycles, which no
 * layer takes, follow in rows of 4. Returns a position for every node.
 */
export function autoLayout(graph: Graph): Record<string, Position> {
  const ids = graph.nodes.map((n) => n.agentId);
  const known = new Set(ids);
  const incoming = new Map(ids.map((id) => [id, 0]));
  const successors = new Map<string, string[]>(ids.map((id) => [id, []]));
  for (const edge of graph.edges) {
    if (!known.has(edge.source) || !known.has(edge.target)) continue;
    incoming.set(edge.target, incoming.get(edge.target)! + 1);
    successors.get(edge.source)!.push(edge.target);
  }
  const layers: string[][] = [];
  let layer = ids.filter((id) => incoming.get(id) === 0);
  while (layer.length > 0) {
    layers.push(layer);
    const next: string[] = [];
    for (const id of layer) {
      for (const target of successors.get(id)!) {
        const left = incoming.get(target)! - 1;
        incoming.set(target, left);
        if (left === 0) next.push(target);
      }
    }
    layer = next;
  }
  const placed = new Set(layers.flat());
  const leftover = ids.filter((id) => !placed.has(id));
  for (let i = 0; i < leftover.length; i += 4) layers.push(leftover.slice(i, i + 4));

  const positions: Record<string, Position> = {};
  layers.forEach((row, t) => {
    const gap = Math.max(48, Math.floor((CANVAS_WIDTH - row.length * CARD_WIDTH) / Math.max(1, row.length + 1)));
    row.forEach((id, j) => {
      positions[id] = { x: gap + j * (CARD_WIDTH + gap), y: 48 + t * 208 };
    });
  });
  return positions;
}
