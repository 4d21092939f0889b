// Agent definitions (experts): GET /experts (public and the caller's personal ones), GET
// /experts/effective, POST /experts (an empty id creates a personal definition, an id updates the
// caller's own), DELETE /experts/{id}, GET /admin/agent-definitions and GET /models (the model
// options a definition may name). Public definitions are seeded once; personal ones are kept per
// user in the data folder.
import { randomId } from "../auth/tokens.ts";
import { badRequest, forbidden, notFound } from "../envelope.ts";
import { modelsDocument } from "./models.ts";
import type { Feature } from "./registry.ts";

const MAX_ROLE_NAME_CHARS = 200;
const MAX_ROLE_BRIEF_CHARS = 20_000;
const MAX_IDS = 200;
const MAX_PERSONAL = 500;

export interface AgentDefinition {
  id: string;
  definition_key: string;
  visibility: string;
  owner_user_id: string;
  source_agent_definition_id: string;
  is_temp: boolean;
  current_role: { role_name: string; role_brief: string; state: string; version: number; hash: string; source: string };
  model_name: string;
  llm_policy: Record<string, unknown>;
  selected_skill_ids: string[];
  selected_tool_ids: string[];
  selected_tool_set_ids: string[];
  source_updated_at: number;
  created_at: number;
  updated_at: number;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function publicDefinition(id: string, key: string, name: string, brief: string, skills: string[] = []): AgentDefinition {
  return {
    id,
    definition_key: key,
    visibility: "public",
    owner_user_id: "",
    source_agent_definition_id: "",
    is_temp: false,
    current_role: { role_name: name, role_brief: brief, state: "active", version: 1, hash: "", source: "builtin" },
    model_name: "",
    llm_policy: {},
    selected_skill_ids: skills,
    selected_tool_ids: [],
    selected_tool_set_ids: [],
    source_updated_at: 0,
    created_at: 1_700_000_000_000,
    updated_at: 1_700_000_000_000,
  };
}

export const PUBLIC_DEFINITIONS: AgentDefinition[] = [
  publicDefinition("agent-researcher", "researcher", "Researcher", "Collects sources on a question and writes a short, cited summary."),
  publicDefinition("agent-reviewer", "reviewer", "Code reviewer", "Reviews a change for faults, missing tests and unclear names.\nAnswers with a list of findings."),
  // Names arrive as the server stores them; the console must show markup as text.
  publicDefinition("agent-markup", "markup", "<b>Bold</b> <img src=x onerror=alert(1)>", ""),
];

function idList(value: unknown, field: string): string[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.some((v) => typeof v !== "string")) throw badRequest(`${field} must be a list of strings`);
  if (value.length > MAX_IDS) throw badRequest(`${field} may hold at most ${MAX_IDS} ids`);
  return [...new Set(value as string[])];
}

export interface ExpertSave {
  id: string;
  role_name: string;
  role_brief: string;
  model_name: string;
  llm_policy: Record<string, unknown>;
  source_agent_definition_id: string;
  selected_skill_ids: string[];
  selected_tool_ids: string[];
  selected_tool_set_ids: string[];
}

/** A posted save, checked; throws a bad request naming the first problem. */
export function readExpertSave(body: unknown): ExpertSave {
  if (!isObject(body)) throw badRequest("an agent definition is required");
  const role = isObject(body.current_role) ? body.current_role : {};
  const roleName = typeof role.role_name === "string" ? role.role_name.trim() : "";
  if (!roleName) throw badRequest("current_role.role_name is required");
  if ([...roleName].length > MAX_ROLE_NAME_CHARS) throw badRequest(`current_role.role_name is longer than ${MAX_ROLE_NAME_CHARS} characters`);
  const roleBrief = typeof role.role_brief === "string" ? role.role_brief : "";
  if ([...roleBrief].length > MAX_ROLE_BRIEF_CHARS) throw badRequest(`current_role.role_brief is longer than ${MAX_ROLE_BRIEF_CHARS} characters`);
  if (body.llm_policy !== undefined && body.llm_policy !== null && !isObject(body.llm_policy)) throw badRequest("llm_policy must be an object");
  return {
    id: typeof body.id === "string" ? body.id.trim() : "",
    role_name: roleName,
    role_brief: roleBrief,
    model_name: typeof body.model_name === "string" ? body.model_name.trim() : "",
    llm_policy: isObject(body.llm_policy) ? body.llm_policy : {},
    source_agent_definition_id: typeof body.source_agent_definition_id === "string" ? body.source_agent_definition_id.trim() : "",
    selected_skill_ids: idList(body.selected_skill_ids, "selected_skill_ids"),
    selected_tool_ids: idList(body.selected_tool_ids, "selected_tool_ids"),
    selected_tool_set_ids: idList(body.selected_tool_set_ids, "selected_tool_set_ids"),
  };
}

export const expertsFeature: Feature = {
  name: "experts",
  register(ctx) {
    const doc = ctx.store.document<Record<string, AgentDefinition[]>>("experts", () => ({}));
    const personal = (userId: string) => doc.get()[userId] ?? [];
    const visible = (userId: string) => [...PUBLIC_DEFINITIONS, ...personal(userId)];

    ctx.route("GET", "/experts", ({ user }) => visible(user!.id));
    ctx.route("GET", "/experts/effective", ({ user }) => visible(user!.id));
    ctx.route("GET", "/admin/agent-definitions", ({ user }) => visible(user!.id), "admin");

    ctx.route("POST", "/experts", ({ user, body }) => {
      const save = readExpertSave(body);
      const userId = user!.id;
      if (save.source_agent_definition_id && !PUBLIC_DEFINITIONS.some((d) => d.id === save.source_agent_definition_id))
        throw badRequest("source_agent_definition_id names no public definition");
      const now = Date.now();
      return doc.update((all) => {
        const list = (all[userId] ??= []);
        let def: AgentDefinition | undefined;
        if (save.id) {
          def = list.find((d) => d.id === save.id);
          if (!def) {
            if (PUBLIC_DEFINITIONS.some((d) => d.id === save.id)) throw forbidden("a public definition cannot be changed; save a personal copy");
            throw notFound("no agent definition with this id");
          }
        } else {
          if (list.length >= MAX_PERSONAL) throw badRequest(`at most ${MAX_PERSONAL} personal definitions`);
          def = {
            ...publicDefinition(randomId("agent"), "", "", ""),
            visibility: "private",
            owner_user_id: userId,
            source_agent_definition_id: save.source_agent_definition_id,
            created_at: now,
          };
          list.push(def);
        }
        def.current_role = { ...def.current_role, role_name: save.role_name, role_brief: save.role_brief, source: "user", version: def.current_role.version + 1 };
        def.model_name = save.model_name;
        def.llm_policy = save.llm_policy;
        def.selected_skill_ids = save.selected_skill_ids;
        def.selected_tool_ids = save.selected_tool_ids;
        def.selected_tool_set_ids = save.selected_tool_set_ids;
        def.updated_at = now;
        return def;
      });
    });

    ctx.route("DELETE", "/experts/:id", ({ user, params }) => {
      doc.update((all) => {
        const list = all[user!.id] ?? [];
        const at = list.findIndex((d) => d.id === params.id);
        if (at < 0) {
          if (PUBLIC_DEFINITIONS.some((d) => d.id === params.id)) throw forbidden("a public definition cannot be deleted");
          throw notFound("no agent definition with this id");
        }
        list.splice(at, 1);
      });
      return null;
    });

    const models = modelsDocument(ctx);
    ctx.route("GET", "/models", () =>
      models.get().items.map((m) => ({ model_name: m.model_name, description: m.description, is_default: m.is_default })),
    );
  },
};
