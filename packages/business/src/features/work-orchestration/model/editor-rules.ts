// The work group page's decisions, kept pure: list order and the active group, the versions shown
// in each mode, version labels, runtime texts, and what selecting an agent does while a connection
// is pending.
import type {
  VersionDetail,
  Version,
  WorkGroupAgent,
  WorkGroupEdge,
  WorkGroupOverview,
} from "../api/work-group-records";
import type { Graph } from "./graph";

export type EditorMode = "production" | "draft" | "history";

/** The latest change of a group: its record, its agent set or its edge set. */
export const latestChange = (o: WorkGroupOverview) =>
  Math.max(o.work_group.updated_at, o.agents.updated_at, o.edges.updated_at);

/** Newest change first; equal times keep the server's order. */
export const orderWorkGroups = (list: readonly WorkGroupOverview[]) =>
  list
    .map((o, i) => [o, i] as const)
    .sort(([a, i], [b, j]) => latestChange(b) - latestChange(a) || i - j)
    .map(([o]) => o);

/** The chosen group while it is listed, else the first, else none. */
export function activeGroupId(ordered: readonly WorkGroupOverview[], chosen: string): string {
  if (chosen && ordered.some((o) => o.work_group.work_group_id === chosen)) return chosen;
  return ordered[0]?.work_group.work_group_id ?? "";
}

/** The first character of the trimmed title, upper-cased; empty when the title is blank. */
export const titleInitial = (title: string) => [...title.trim()][0]?.toUpperCase() ?? "";

/** The first archived version, else the active one, else the first, else none. */
export function defaultHistoryVersion(versions: readonly Version[], activeVersionId: string): Version | null {
  return (
    versions.find((v) => v.status === "archived") ??
    versions.find((v) => v.version_id === activeVersionId) ??
    versions[0] ??
    null
  );
}

export interface ShownData {
  agents: WorkGroupAgent[];
  edges: WorkGroupEdge[];
  version: Version | null;
}

/** The agents, edges and version a mode shows. */
export function shownData(
  overview: WorkGroupOverview,
  mode: EditorMode,
  historyDetail: VersionDetail | null,
): ShownData {
  if (mode === "history" && historyDetail)
    return { agents: historyDetail.agents.agents, edges: historyDetail.edges.edges, version: historyDetail.version };
  if (mode === "draft" && overview.draft_version)
    return {
      agents: (overview.draft_agents ?? overview.agents).agents,
      edges: (overview.draft_edges ?? overview.edges).edges,
      version: overview.draft_version,
    };
  return {
    agents: overview.agents.agents,
    edges: overview.edges.edges,
    version: mode === "history" ? null : mode === "draft" ? overview.draft_version : overview.active_version,
  };
}

/** A version's label: a key to translate, with the version number where one shows. */
export function versionLabel(version: Version): { key: string; no?: number } {
  if (version.status === "draft") return { key: "workGroups.versionDraft" };
  return {
    key: version.status === "active" ? "workGroups.versionCurrent" : "workGroups.versionHistory",
    no: version.version_no || 1,
  };
}

/** The detail sheet's runtime text: a key to translate, or the server's own status word. */
export function runtimeText(status: string, lastRound: string): { key: string } | { text: string } {
  if (status === "running") return { key: "workGroups.runtimeRunning" };
  if (status === "guidance_queued") return { key: "workGroups.runtimeGuidanceQueued" };
  if (status === "compressing") return { key: "workGroups.runtimeCompressing" };
  if (status.startsWith("waiting_")) return { key: "workGroups.runtimeWaiting" };
  if (status === "idle" || status === "created") {
    if (lastRound === "done") return { key: "workGroups.idleLastRoundDone" };
    if (lastRound === "error") return { key: "workGroups.idleLastRoundError" };
    if (lastRound === "interrupted") return { key: "workGroups.idleLastRoundInterrupted" };
    return { key: "workGroups.idle" };
  }
  if (status) return { text: status };
  return { key: "workGroups.notRun" };
}

export type ConnectDecision =
  | { kind: "clear" }
  | { kind: "self"; agentId: string }
  | { kind: "duplicate"; edgeId: string; agentId: string }
  | { kind: "create"; source: string; target: string };

/** What choosing `target` does while `source` waits for its connection. */
export function decideConnection(graph: Graph, source: string, target: string): ConnectDecision {
  const known = (id: string) => graph.nodes.some((n) => n.agentId === id);
  if (!known(source) || !known(target)) return { kind: "clear" };
  if (source === target) return { kind: "self", agentId: target };
  const existing = graph.edges.find((e) => e.source === source && e.target === target);
  if (existing) return { kind: "duplicate", edgeId: existing.id, agentId: target };
  return { kind: "create", source, target };
}

/** The message a refused edit shows outside draft mode. */
export const readOnlyMessage = (mode: EditorMode) =>
  mode === "history" ? "workGroups.historyReadOnlyMessage" : "workGroups.productionReadOnlyMessage";

const MENU_WIDTH_ROOM = 168;
const MENU_HEIGHT_ROOM = 164;

/** Keeps the context menu in the window: at least 8 pixels from the left and top, room for it at the right and bottom. */
export const clampMenu = (x: number, y: number, width: number, height: number) => ({
  x: Math.max(8, Math.min(x, width - MENU_WIDTH_ROOM)),
  y: Math.max(8, Math.min(y, height - MENU_HEIGHT_ROOM)),
});

/**
 * The dashed preview from a pending source (the bottom centre of its card) to the pointer: a cubic
 * bezier whose control points leave along the dominant axis, by at least 72 pixels.
 */
export function previewPath(from: { x: number; y: number }, to: { x: number; y: number }): string {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  let c1;
  let c2;
  if (Math.abs(dy) >= Math.abs(dx)) {
    const offset = Math.max(72, Math.abs(dy) / 2) * (dy < 0 ? -1 : 1);
    c1 = { x: from.x, y: from.y + offset };
    c2 = { x: to.x, y: to.y - offset };
  } else {
    const offset = Math.max(72, Math.abs(dx) / 2) * (dx < 0 ? -1 : 1);
    c1 = { x: from.x + offset, y: from.y };
    c2 = { x: to.x - offset, y: to.y };
  }
  return `M ${from.x} ${from.y} C ${c1.x} ${c1.y}, ${c2.x} ${c2.y}, ${to.x} ${to.y}`;
}
