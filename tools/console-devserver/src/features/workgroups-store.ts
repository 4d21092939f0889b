// Work groups as the dev server keeps them: per group its record and its versions, each version with
// its own agent and edge sets. At most one version is a draft; publishing makes it the active one and
// archives the previous active version. Pure data changes; the routes are in workgroups.ts.
import { randomId } from "../auth/tokens.ts";
import { ApiError, badRequest, notFound } from "../envelope.ts";
import type { AgentDefinition } from "./experts.ts";

export const MAX_TITLE_CHARS = 200;
export const MAX_AGENTS = 2_000;
export const MAX_EDGES = 10_000;

export const conflict = (message: string) => new ApiError(409, message, 40900);

export interface WorkGroup {
  work_group_id: string;
  title: string;
  management_session_id: string;
  owner_user_id: string;
  active_version_id: string;
  created_at: number;
  updated_at: number;
}

export type VersionStatus = "draft" | "active" | "archived";

export interface Version {
  version_id: string;
  version_no: number;
  status: VersionStatus;
  work_group_id: string;
  created_at: number;
  updated_at: number;
  published_at: number;
}

export interface Runtime {
  status: string;
  last_round_status: string;
  updated_at: number;
  stats: {
    total_tool_calls: number;
    total_model_calls: number;
    latest_context_tokens: number;
    latest_context_budget_tokens: number;
    total_usage: {
      total_tokens: number;
      prompt_tokens: number;
      completion_tokens: number;
      cached_prompt_tokens: number;
      tool_call_count: number;
      details: unknown[];
    };
  } | null;
}

export interface GroupAgent {
  agent_id: string;
  role: "management" | "agent";
  agent_definition: AgentDefinition | null;
  session_id: string;
  session_runtime: Runtime | null;
  work_group_id: string;
  created_at: number;
  updated_at: number;
}

export interface GroupEdge {
  edge_id: string;
  source_agent_id: string;
  target_agent_id: string;
  work_group_id: string;
  created_at: number;
  updated_at: number;
}

export interface StoredVersion {
  version: Version;
  agents: GroupAgent[];
  edges: GroupEdge[];
  agents_updated_at: number;
  edges_updated_at: number;
}

export interface StoredGroup {
  work_group: WorkGroup;
  versions: StoredVersion[];
}

export interface WorkGroupsDocument {
  groups: StoredGroup[];
}

const agentSet = (group: WorkGroup, v: StoredVersion) => ({
  agents: v.agents,
  work_group_id: group.work_group_id,
  updated_at: v.agents_updated_at,
});
const edgeSet = (group: WorkGroup, v: StoredVersion) => ({
  edges: v.edges,
  work_group_id: group.work_group_id,
  updated_at: v.edges_updated_at,
});

export const activeOf = (g: StoredGroup) =>
  g.versions.find((v) => v.version.version_id === g.work_group.active_version_id) ?? null;
export const draftOf = (g: StoredGroup) => g.versions.find((v) => v.version.status === "draft") ?? null;

/** The list element of a group: the active sets (always present) and the draft (null without one). */
export function overview(g: StoredGroup) {
  const active = activeOf(g);
  const draft = draftOf(g);
  const emptyAt = g.work_group.updated_at || g.work_group.created_at || 0;
  return {
    work_group: g.work_group,
    agents: active ? agentSet(g.work_group, active) : { agents: [], work_group_id: g.work_group.work_group_id, updated_at: emptyAt },
    edges: active ? edgeSet(g.work_group, active) : { edges: [], work_group_id: g.work_group.work_group_id, updated_at: emptyAt },
    active_version: active?.version ?? null,
    draft_version: draft?.version ?? null,
    draft_agents: draft ? agentSet(g.work_group, draft) : null,
    draft_edges: draft ? edgeSet(g.work_group, draft) : null,
  };
}

export function versionDetail(g: StoredGroup, v: StoredVersion) {
  return { work_group: g.work_group, version: v.version, agents: agentSet(g.work_group, v), edges: edgeSet(g.work_group, v) };
}

/** Versions newest first. */
export const versionList = (g: StoredGroup) =>
  [...g.versions].sort((a, b) => b.version.version_no - a.version.version_no).map((v) => v.version);

export function newVersion(g: StoredGroup, status: VersionStatus, now: number, from: StoredVersion | null): StoredVersion {
  const versionNo = Math.max(0, ...g.versions.map((v) => v.version.version_no)) + 1;
  const versionId = randomId("wgv");
  const copy = <T extends { created_at: number }>(items: T[]) => items.map((item) => ({ ...item }));
  return {
    version: {
      version_id: versionId,
      version_no: versionNo,
      status,
      work_group_id: g.work_group.work_group_id,
      created_at: now,
      updated_at: now,
      published_at: status === "active" ? now : 0,
    },
    agents: from ? copy(from.agents) : [],
    edges: from ? copy(from.edges) : [],
    agents_updated_at: now,
    edges_updated_at: now,
  };
}

/** The draft to edit; editing needs one. */
export function editableDraft(g: StoredGroup): StoredVersion {
  const draft = draftOf(g);
  if (!draft) throw conflict("the work group has no draft version; create one first");
  return draft;
}

/** Makes the draft the active version and archives the previous one. */
export function publish(g: StoredGroup, now: number): void {
  const draft = draftOf(g);
  if (!draft) throw conflict("the work group has no draft version to publish (it may have been published already)");
  const previous = activeOf(g);
  if (previous) {
    previous.version.status = "archived";
    previous.version.updated_at = now;
  }
  draft.version.status = "active";
  draft.version.published_at = now;
  draft.version.updated_at = now;
  g.work_group.active_version_id = draft.version.version_id;
  g.work_group.updated_at = now;
}

/** Checks a new edge against the draft; throws the reason it cannot be added. */
export function checkEdge(draft: StoredVersion, source: string, target: string): void {
  if (!source || !target) throw badRequest("source_agent_id and target_agent_id are required");
  const known = (id: string) => draft.agents.some((a) => a.agent_id === id || (a.session_id !== "" && a.session_id === id));
  if (!known(source)) throw notFound("source_agent_id names no agent of the draft");
  if (!known(target)) throw notFound("target_agent_id names no agent of the draft");
  if (source === target) throw badRequest("an agent cannot be connected to itself");
  if (draft.edges.some((e) => e.source_agent_id === source && e.target_agent_id === target))
    throw conflict("these agents are already connected");
  if (draft.edges.length >= MAX_EDGES) throw badRequest(`a work group holds at most ${MAX_EDGES} connections`);
}

export function readTitle(value: unknown): string {
  if (typeof value !== "string") throw badRequest("title is required");
  const title = value.trim();
  if (!title) throw badRequest("title must not be blank");
  if ([...title].length > MAX_TITLE_CHARS) throw badRequest(`title is longer than ${MAX_TITLE_CHARS} characters`);
  return title;
}
