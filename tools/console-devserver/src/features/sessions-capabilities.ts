// Expert sessions and a session's capabilities: POST /sessions/{id}/expert-sessions (a new session
// run by an expert under a parent session) and POST /sessions/{id}/meta (the session's agent
// prompt, model, provider policy and loaded skills and tools). The saved values are kept per session
// and laid over the meta that GET /sessions/{id}/meta answers.
import { badRequest, notFound } from "../envelope.ts";
import { PUBLIC_DEFINITIONS, type AgentDefinition } from "./experts.ts";
import { modelsDocument } from "./models.ts";
import type { FeatureContext } from "./registry.ts";
import type { SessionRecord, SessionsStore } from "./sessions-store.ts";

export const MAX_SESSION_NAME_CHARS = 200;
export const MAX_ROLE_BRIEF_CHARS = 16_384;
const MAX_IDS = 200;
const MAX_POLICY_BYTES = 64 * 1024;
const PURPOSES = new Set(["", "project"]);

export interface SessionCapabilities {
  agent_definition: Record<string, unknown> | null;
  model_name: string;
  llm_policy: Record<string, unknown>;
  selected_skill_ids: string[];
  selected_tool_ids: string[];
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function idList(value: unknown, key: string): string[] {
  if (!Array.isArray(value) || value.some((id) => typeof id !== "string" || !id.trim()))
    throw badRequest(`${key} must be a list of ids`);
  if (value.length > MAX_IDS) throw badRequest(`${key} holds more than ${MAX_IDS} ids`);
  return [...new Set(value as string[])];
}

/** A posted meta: exactly the five keys, each checked; throws a bad request naming the first problem. */
export function readCapabilities(body: unknown, modelNames: readonly string[]): SessionCapabilities {
  if (!isObject(body)) throw badRequest("the body must be a JSON object");
  const keys = ["agent_definition", "model_name", "llm_policy", "selected_skill_ids", "selected_tool_ids"];
  const unknown = Object.keys(body).find((key) => !keys.includes(key));
  if (unknown) throw badRequest(`unknown field: ${unknown}`);
  const def = body.agent_definition ?? null;
  if (def !== null && !isObject(def)) throw badRequest("agent_definition must be an object or null");
  const brief = def && isObject(def.current_role) ? def.current_role.role_brief : "";
  if (typeof brief !== "string") throw badRequest("current_role.role_brief must be a string");
  if ([...brief].length > MAX_ROLE_BRIEF_CHARS) throw badRequest(`the agent prompt is longer than ${MAX_ROLE_BRIEF_CHARS} characters`);
  const model = body.model_name ?? "";
  if (typeof model !== "string") throw badRequest("model_name must be a string");
  if (model && !modelNames.includes(model)) throw badRequest(`unknown model: ${model}`);
  const policy = body.llm_policy ?? {};
  if (!isObject(policy)) throw badRequest("llm_policy must be a JSON object");
  if (JSON.stringify(policy).length > MAX_POLICY_BYTES) throw badRequest("llm_policy is too large");
  return {
    agent_definition: def,
    model_name: model,
    llm_policy: policy,
    selected_skill_ids: idList(body.selected_skill_ids ?? [], "selected_skill_ids"),
    selected_tool_ids: idList(body.selected_tool_ids ?? [], "selected_tool_ids"),
  };
}

export function registerSessionCapabilities(
  ctx: FeatureContext,
  store: SessionsStore,
  ownSession: (userId: string, sessionId: string) => SessionRecord,
) {
  const doc = ctx.store.document<Record<string, SessionCapabilities>>("session-capabilities", () => ({}));
  const personalExperts = ctx.store.document<Record<string, AgentDefinition[]>>("experts", () => ({}));
  const models = modelsDocument(ctx);

  const expertOf = (userId: string, id: string): AgentDefinition | undefined =>
    [...PUBLIC_DEFINITIONS, ...(personalExperts.get()[userId] ?? [])].find((d) => d.id === id);

  ctx.route("POST", "/sessions/:id/expert-sessions", ({ user, params, body }) => {
    const parent = ownSession(user!.id, params.id);
    const b = isObject(body) ? body : {};
    const expertId = typeof b.agent_definition_id === "string" ? b.agent_definition_id.trim() : "";
    if (!expertId) throw badRequest("agent_definition_id is required");
    const expert = expertOf(user!.id, expertId);
    if (!expert) throw notFound("no agent definition with this id");
    const name = typeof b.name === "string" ? b.name.trim() : "";
    if (!name) throw badRequest("name is required");
    if ([...name].length > MAX_SESSION_NAME_CHARS) throw badRequest(`name is longer than ${MAX_SESSION_NAME_CHARS} characters`);
    const purpose = b.purpose === undefined || b.purpose === null ? "" : b.purpose;
    if (typeof purpose !== "string" || !PURPOSES.has(purpose)) throw badRequest("purpose must be \"\" or \"project\"");
    const created = store.create(user!.id, {
      name,
      session_type: "sub",
      goal: "",
      can_delete: true,
      parent_session_id: parent.id,
      purpose,
      agent_definition: { ...expert },
    });
    doc.update((all) => {
      all[created.id] = {
        agent_definition: { ...expert },
        model_name: expert.model_name,
        llm_policy: { ...expert.llm_policy },
        selected_skill_ids: [...expert.selected_skill_ids],
        selected_tool_ids: [...expert.selected_tool_ids],
      };
    });
    return created;
  });

  const metaOf = (session: SessionRecord) => {
    // the open plan, else the last one (a finished plan stays the current one until the next)
    const plans = store.plans(session.id);
    const plan = plans.find((p) => p.status === "active") ?? plans.at(-1);
    const task = plan ? store.tasks(plan.id).find((t) => t.status === "running") : undefined;
    const saved = doc.get()[session.id];
    return {
      agent_definition: saved?.agent_definition ?? null,
      allow_subdelegation: false,
      current_plan_id: plan?.id ?? "",
      current_task_id: task?.id ?? "",
      goal: session.goal,
      parent_session_id: session.parent_session_id ?? "",
      primary_topic: "",
      session_id: session.id,
      status: session.status,
      last_round_status: session.last_round_status,
      user_supplement: "",
      model_name: saved?.model_name ?? "",
      selected_skill_ids: saved?.selected_skill_ids ?? [],
      selected_tool_ids: saved?.selected_tool_ids ?? [],
      llm_policy: saved?.llm_policy ?? {},
      session_context_summary: null,
    };
  };

  ctx.route("GET", "/sessions/:id/meta", ({ user, params }) => metaOf(ownSession(user!.id, params.id)));

  ctx.route("POST", "/sessions/:id/meta", ({ user, params, body }) => {
    const session = ownSession(user!.id, params.id);
    const saved = readCapabilities(body, models.get().items.map((m) => m.model_name));
    doc.update((all) => {
      all[session.id] = saved;
    });
    return metaOf(session);
  });

  return {
    /** what was last saved for the session */
    saved: (sessionId: string): SessionCapabilities | undefined => doc.get()[sessionId],
    /** forgets a deleted session's capabilities */
    drop: (sessionId: string) =>
      doc.update((all) => {
        delete all[sessionId];
      }),
  };
}
