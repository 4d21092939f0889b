// Agent definitions as the console sees them: personal or public, display name, search text, the
// draft the shared form edits, and the provider-policy text rules.
import type { AgentDefinition, AgentDefinitionId } from "../api/agent-records";

export type Policy = Record<string, unknown>;

export interface AgentDraft {
  id: string;
  roleName: string;
  roleBrief: string;
  modelName: string;
  llmPolicy: Policy;
  selectedSkillIds: string[];
  selectedToolIds: string[];
  selectedToolSetIds: string[];
  sourceAgentDefinitionId: string;
}

export const emptyDraft = (): AgentDraft => ({
  id: "",
  roleName: "",
  roleBrief: "",
  modelName: "",
  llmPolicy: {},
  selectedSkillIds: [],
  selectedToolIds: [],
  selectedToolSetIds: [],
  sourceAgentDefinitionId: "",
});

export const isPersonal = (def: AgentDefinition) => def.visibility === "private" || def.owner_user_id !== "";

/** The role name, else the id, else null (the caller shows its "unnamed" text). */
export const displayName = (def: AgentDefinition): string | null => def.current_role.role_name || def.id || null;

export const searchText = (def: AgentDefinition) =>
  [
    def.id,
    def.current_role.role_name,
    def.current_role.role_brief,
    ...def.selected_tool_set_ids,
    ...def.selected_skill_ids,
    ...def.selected_tool_ids,
  ]
    .join("\n")
    .toLowerCase();

export const draftFromDefinition = (def: AgentDefinition): AgentDraft => ({
  id: def.id,
  roleName: def.current_role.role_name,
  roleBrief: def.current_role.role_brief,
  modelName: def.model_name,
  llmPolicy: { ...def.llm_policy },
  selectedSkillIds: [...def.selected_skill_ids],
  selectedToolIds: [...def.selected_tool_ids],
  selectedToolSetIds: [...def.selected_tool_set_ids],
  sourceAgentDefinitionId: def.source_agent_definition_id,
});

/** A draft as a definition: the form a work group keeps for a temporary definition. */
export const definitionFromDraft = (draft: AgentDraft): AgentDefinition => ({
  id: draft.id as AgentDefinitionId,
  definition_key: "",
  visibility: "private",
  owner_user_id: "",
  source_agent_definition_id: draft.sourceAgentDefinitionId,
  is_temp: draft.id.trim() === "",
  current_role: { role_name: draft.roleName, role_brief: draft.roleBrief, state: "", version: 0, hash: "", source: "" },
  model_name: draft.modelName,
  llm_policy: { ...draft.llmPolicy },
  selected_skill_ids: [...draft.selectedSkillIds],
  selected_tool_ids: [...draft.selectedToolIds],
  selected_tool_set_ids: [...draft.selectedToolSetIds],
  source_updated_at: 0,
  created_at: 0,
  updated_at: 0,
});

/** What the editor opens for a row: the personal definition to edit, or a new draft copied from a public one. */
export type EditTarget = { editing: AgentDefinition; draft: AgentDraft } | { editing: null; draft: AgentDraft };

export function editTarget(def: AgentDefinition, all: readonly AgentDefinition[]): EditTarget {
  if (isPersonal(def)) return { editing: def, draft: draftFromDefinition(def) };
  const copy = all.find(
    (other) =>
      isPersonal(other) && other.source_agent_definition_id !== "" && other.source_agent_definition_id === def.id,
  );
  if (copy) return { editing: copy, draft: draftFromDefinition(copy) };
  return { editing: null, draft: { ...draftFromDefinition(def), id: "", sourceAgentDefinitionId: def.id } };
}

export const canSave = (draft: AgentDraft, saving: boolean) => draft.roleName.trim() !== "" && !saving;

export interface ExpertSaveBody {
  id: string;
  current_role: { role_brief: string; role_name: string };
  llm_policy: Policy;
  model_name: string;
  source_agent_definition_id: string;
  selected_tool_set_ids: string[];
  selected_skill_ids: string[];
  selected_tool_ids: string[];
}

export const saveBody = (draft: AgentDraft, editing: AgentDefinition | null): ExpertSaveBody => ({
  id: editing ? editing.id : draft.id,
  current_role: { role_brief: draft.roleBrief, role_name: draft.roleName },
  llm_policy: draft.llmPolicy,
  model_name: draft.modelName,
  source_agent_definition_id: draft.sourceAgentDefinitionId,
  selected_tool_set_ids: draft.selectedToolSetIds,
  selected_skill_ids: draft.selectedSkillIds,
  selected_tool_ids: draft.selectedToolIds,
});

/** The policy as the text area shows it: two-space JSON, or nothing for the empty policy. */
export const policyText = (policy: Policy) => (Object.keys(policy).length === 0 ? "" : JSON.stringify(policy, null, 2));

export type PolicyParse =
  | { ok: true; policy: Policy }
  | { ok: false; errorKey: "common.jsonObjectRequired" | "common.jsonParseFailed"; message: string };

/** Reads the policy text: blank is the empty policy; anything but a JSON object is refused. */
export function parsePolicyText(text: string): PolicyParse {
  if (text.trim() === "") return { ok: true, policy: {} };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return { ok: false, errorKey: "common.jsonParseFailed", message: error instanceof Error ? error.message : "" };
  }
  if (typeof value !== "object" || value === null || Array.isArray(value))
    return { ok: false, errorKey: "common.jsonObjectRequired", message: "" };
  return { ok: true, policy: value as Policy };
}
