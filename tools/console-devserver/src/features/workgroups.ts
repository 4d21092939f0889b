// Work groups ("work orchestration"): GET /workgroups (overviews), POST /workgroups/{id} (rename),
// DELETE /workgroups/{id}, POST .../draft, POST .../publish, GET .../versions, GET
// .../versions/{versionId}, POST .../agents, DELETE .../agents/{agentId}, POST .../edges and DELETE
// .../edges/{edgeId}. Agents and edges change only in the draft version. Groups belong to the user
// who owns them and are kept in the data folder. The console cannot create a group: the control hook
// workgroups/seed makes one of any size.
import { randomId } from "../auth/tokens.ts";
import { badRequest, notFound } from "../envelope.ts";
import { PUBLIC_DEFINITIONS, readExpertSave, type AgentDefinition } from "./experts.ts";
import type { Feature, FeatureContext } from "./registry.ts";
import { SessionsStore } from "./sessions-store.ts";
import {
  checkEdge,
  draftOf,
  editableDraft,
  MAX_AGENTS,
  newVersion,
  overview,
  publish,
  readTitle,
  versionDetail,
  versionList,
  type GroupAgent,
  type Runtime,
  type StoredGroup,
  type WorkGroupsDocument,
} from "./workgroups-store.ts";

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === "string" ? v.trim() : "");

function runtime(status: string, lastRound: string, tokens: number, tools: number, now: number): Runtime {
  return {
    status,
    last_round_status: lastRound,
    updated_at: now,
    stats: {
      total_tool_calls: tools,
      total_model_calls: Math.ceil(tools / 2),
      latest_context_tokens: 0,
      latest_context_budget_tokens: 128_000,
      total_usage: {
        total_tokens: tokens,
        prompt_tokens: Math.floor(tokens * 0.8),
        completion_tokens: tokens - Math.floor(tokens * 0.8),
        cached_prompt_tokens: 0,
        tool_call_count: tools,
        details: [],
      },
    },
  };
}

function temporaryDefinition(body: unknown, now: number): AgentDefinition {
  const save = readExpertSave(body);
  return {
    id: randomId("tmp-agent"),
    definition_key: "",
    visibility: "private",
    owner_user_id: "",
    source_agent_definition_id: save.source_agent_definition_id,
    is_temp: true,
    current_role: { role_name: save.role_name, role_brief: save.role_brief, state: "", version: 0, hash: "", source: "" },
    model_name: save.model_name,
    llm_policy: save.llm_policy,
    selected_skill_ids: save.selected_skill_ids,
    selected_tool_ids: save.selected_tool_ids,
    selected_tool_set_ids: save.selected_tool_set_ids,
    source_updated_at: 0,
    created_at: now,
    updated_at: now,
  };
}

function register(ctx: FeatureContext) {
  const doc = ctx.store.document<WorkGroupsDocument>("workgroups", () => ({ groups: [] }));
  const experts = ctx.store.document<Record<string, AgentDefinition[]>>("experts", () => ({}));
  const sessions = new SessionsStore(ctx.store);

  const owned = (userId: string) => doc.get().groups.filter((g) => g.work_group.owner_user_id === userId);
  const find = (groups: StoredGroup[], userId: string, id: string) => {
    const group = groups.find((g) => g.work_group.work_group_id === id && g.work_group.owner_user_id === userId);
    if (!group) throw notFound("no work group with this id");
    return group;
  };
  const change = <R>(userId: string, id: string, apply: (g: StoredGroup, now: number) => R): R =>
    doc.update((d) => {
      const group = find(d.groups, userId, id);
      const now = Date.now();
      const result = apply(group, now);
      group.work_group.updated_at = now;
      return result;
    });

  const newSession = (userId: string, name: string) => {
    const main = sessions.ensureMain(userId);
    return sessions.create(userId, { name, session_type: "sub", goal: "", can_delete: true, parent_session_id: main.id });
  };

  const newAgent = (groupId: string, role: GroupAgent["role"], def: AgentDefinition | null, sessionId: string, now: number): GroupAgent => ({
    agent_id: randomId("wga"),
    role,
    agent_definition: def,
    session_id: sessionId,
    session_runtime: null,
    work_group_id: groupId,
    created_at: now,
    updated_at: now,
  });

  ctx.route("GET", "/workgroups", ({ user }) => owned(user!.id).map(overview));

  ctx.route("POST", "/workgroups/:id", ({ user, params, body }) => {
    const title = readTitle(isObject(body) ? body.title : undefined);
    return change(user!.id, params.id, (g) => {
      g.work_group.title = title;
      return g.work_group;
    });
  });

  ctx.route("DELETE", "/workgroups/:id", ({ user, params }) => {
    const removed = doc.update((d) => {
      const group = find(d.groups, user!.id, params.id);
      d.groups.splice(d.groups.indexOf(group), 1);
      return group;
    });
    const sessionIds = new Set(removed.versions.flatMap((v) => v.agents.map((a) => a.session_id)).filter(Boolean));
    sessionIds.add(removed.work_group.management_session_id);
    for (const id of sessionIds) if (id && sessions.find(user!.id, id)) sessions.remove(id);
    return null;
  });

  ctx.route("POST", "/workgroups/:id/draft", ({ user, params }) =>
    change(user!.id, params.id, (g, now) => {
      if (!draftOf(g)) {
        const active = g.versions.find((v) => v.version.version_id === g.work_group.active_version_id) ?? null;
        g.versions.push(newVersion(g, "draft", now, active));
      }
      return overview(g);
    }),
  );

  ctx.route("POST", "/workgroups/:id/publish", ({ user, params }) =>
    change(user!.id, params.id, (g, now) => {
      publish(g, now);
      return overview(g);
    }),
  );

  ctx.route("GET", "/workgroups/:id/versions", ({ user, params }) => versionList(find(doc.get().groups, user!.id, params.id)));

  ctx.route("GET", "/workgroups/:id/versions/:versionId", ({ user, params }) => {
    const group = find(doc.get().groups, user!.id, params.id);
    const version = group.versions.find((v) => v.version.version_id === params.versionId);
    if (!version) throw notFound("no version with this id in the work group");
    return versionDetail(group, version);
  });

  ctx.route("POST", "/workgroups/:id/agents", ({ user, params, body }) => {
    const userId = user!.id;
    if (!isObject(body)) throw badRequest("agent_definition or agent_definition_id is required");
    const now = Date.now();
    const definitionId = str(body.agent_definition_id);
    let def: AgentDefinition;
    if (isObject(body.agent_definition)) def = temporaryDefinition(body.agent_definition, now);
    else if (body.agent_definition !== undefined && body.agent_definition !== null) throw badRequest("agent_definition must be an object or null");
    else if (definitionId) {
      const found = [...PUBLIC_DEFINITIONS, ...(experts.get()[userId] ?? [])].find((d) => d.id === definitionId);
      if (!found) throw notFound("agent_definition_id names no agent definition");
      def = found;
    } else throw badRequest("choose an agent definition or describe a temporary agent");
    // Check the group and its draft before a session is made for the agent.
    const group = find(doc.get().groups, userId, params.id);
    const draft = editableDraft(group);
    if (draft.agents.length >= MAX_AGENTS) throw badRequest(`a work group holds at most ${MAX_AGENTS} agents`);
    const session = newSession(userId, def.current_role.role_name || def.id || "Agent");
    const agent = change(userId, params.id, (g) => {
      const target = editableDraft(g);
      const added = newAgent(g.work_group.work_group_id, "agent", def, session.id, now);
      target.agents.push(added);
      target.agents_updated_at = now;
      target.version.updated_at = now;
      return added;
    });
    return { agent, session };
  });

  ctx.route("DELETE", "/workgroups/:id/agents/:agentId", ({ user, params }) => {
    change(user!.id, params.id, (g, now) => {
      const draft = editableDraft(g);
      const agent = draft.agents.find((a) => a.agent_id === params.agentId);
      if (!agent) throw notFound("no agent with this id in the draft");
      if (agent.role === "management") throw badRequest("the management agent cannot be deleted");
      draft.agents.splice(draft.agents.indexOf(agent), 1);
      const ends = new Set([agent.agent_id, agent.session_id].filter(Boolean));
      const before = draft.edges.length;
      draft.edges = draft.edges.filter((e) => !ends.has(e.source_agent_id) && !ends.has(e.target_agent_id));
      draft.agents_updated_at = now;
      if (draft.edges.length !== before) draft.edges_updated_at = now;
      draft.version.updated_at = now;
    });
    return null;
  });

  ctx.route("POST", "/workgroups/:id/edges", ({ user, params, body }) => {
    const source = isObject(body) ? str(body.source_agent_id) : "";
    const target = isObject(body) ? str(body.target_agent_id) : "";
    return change(user!.id, params.id, (g, now) => {
      const draft = editableDraft(g);
      checkEdge(draft, source, target);
      const edge = {
        edge_id: randomId("wge"),
        source_agent_id: source,
        target_agent_id: target,
        work_group_id: g.work_group.work_group_id,
        created_at: now,
        updated_at: now,
      };
      draft.edges.push(edge);
      draft.edges_updated_at = now;
      draft.version.updated_at = now;
      return edge;
    });
  });

  ctx.route("DELETE", "/workgroups/:id/edges/:edgeId", ({ user, params }) => {
    change(user!.id, params.id, (g, now) => {
      const draft = editableDraft(g);
      const at = draft.edges.findIndex((e) => e.edge_id === params.edgeId);
      if (at < 0) throw notFound("no connection with this id in the draft");
      draft.edges.splice(at, 1);
      draft.edges_updated_at = now;
      draft.version.updated_at = now;
    });
    return null;
  });

  // ---- control interface ----
  // POST workgroups/seed {user_name?, title?, agents? (workers, default 3, up to 2000), edges?
  // ("chain" | "fan" | "cycle" | "none", default "fan"), history? (archived versions before the
  // active one, default 0), draft? (also open a draft), sessions? (give every worker a session)}:
  // a published work group with a management agent and the workers; returns its overview.
  ctx.control("POST", "workgroups/seed", (b) => {
    const user = ctx.users.find(str(b.user_name) || "demo");
    if (!user) throw badRequest("user_name names no user");
    const count = b.agents === undefined ? 3 : Number(b.agents);
    if (!Number.isSafeInteger(count) || count < 0 || count > MAX_AGENTS - 1) throw badRequest(`agents must be 0-${MAX_AGENTS - 1}`);
    const shape = str(b.edges) || "fan";
    if (!["chain", "fan", "cycle", "none"].includes(shape)) throw badRequest("edges must be chain, fan, cycle or none");
    const history = b.history === undefined ? 0 : Number(b.history);
    if (!Number.isSafeInteger(history) || history < 0 || history > 20) throw badRequest("history must be 0-20");
    const title = b.title === undefined ? "Demo work group" : typeof b.title === "string" ? b.title : "";
    const now = Date.now();
    const groupId = randomId("wg");
    const management = newSession(user.id, "Management agent");
    const group: StoredGroup = {
      work_group: {
        work_group_id: groupId,
        title,
        management_session_id: management.id,
        owner_user_id: user.id,
        active_version_id: "",
        created_at: now,
        updated_at: now,
      },
      versions: [],
    };
    const statuses = ["running", "idle", "done", "waiting_approval", "error", "created"];
    const agents: GroupAgent[] = [newAgent(groupId, "management", null, management.id, now)];
    for (let i = 0; i < count; i += 1) {
      const def = PUBLIC_DEFINITIONS[i % 2];
      const sessionId = b.sessions === true ? newSession(user.id, `${def.current_role.role_name} ${i + 1}`).id : "";
      const agent = newAgent(groupId, "agent", def, sessionId, now + i + 1);
      agent.session_runtime = runtime(statuses[i % statuses.length], i % 3 === 0 ? "done" : "", (i * 1_337) % 40_000, i % 9, now);
      agents.push(agent);
    }
    const workers = agents.slice(1);
    const pairs: [GroupAgent, GroupAgent][] =
      shape === "none"
        ? []
        : shape === "fan"
          ? workers.map((w) => [agents[0], w])
          : [
              ...(workers.length ? [[agents[0], workers[0]] as [GroupAgent, GroupAgent]] : []),
              ...workers.slice(1).map((w, i) => [workers[i], w] as [GroupAgent, GroupAgent]),
              ...(shape === "cycle" && workers.length > 2 ? [[workers.at(-1)!, workers[0]] as [GroupAgent, GroupAgent]] : []),
            ];
    const edges = pairs.map(([s, t]) => ({
      edge_id: randomId("wge"),
      source_agent_id: s.agent_id,
      target_agent_id: t.agent_id,
      work_group_id: groupId,
      created_at: now,
      updated_at: now,
    }));
    for (let v = 0; v <= history; v += 1) {
      const version = newVersion(group, "draft", now, null);
      // older versions hold fewer workers, so history differs visibly from the current version
      const kept = v === history ? agents : agents.slice(0, Math.max(1, agents.length - (history - v)));
      const ids = new Set(kept.map((a) => a.agent_id));
      version.agents = kept.map((a) => ({ ...a }));
      version.edges = edges.filter((e) => ids.has(e.source_agent_id) && ids.has(e.target_agent_id)).map((e) => ({ ...e }));
      group.versions.push(version);
      publish(group, now);
    }
    if (b.draft === true) group.versions.push(newVersion(group, "draft", now, group.versions.at(-1)!));
    doc.update((d) => {
      d.groups.push(group);
    });
    return overview(group);
  });
}

export const workGroupsFeature: Feature = { name: "workgroups", register };
