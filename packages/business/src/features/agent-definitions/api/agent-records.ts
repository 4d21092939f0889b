// Shapes of the agent definitions and model options the server sends; absent fields take defaults.
import { z } from "zod";
import { defaulted, flag, integer, list, map, record, text } from "../../../validation/record";

export const agentDefinitionIdSchema = z.string().brand<"AgentDefinitionId">();
export type AgentDefinitionId = z.output<typeof agentDefinitionIdSchema>;

const roleSchema = record({
  role_name: text(),
  role_brief: text(),
  state: text(),
  version: integer(),
  hash: text(),
  source: text(),
});

export const agentDefinitionSchema = record({
  id: text().pipe(agentDefinitionIdSchema),
  definition_key: text(),
  visibility: text("public"),
  owner_user_id: text(),
  source_agent_definition_id: text(),
  is_temp: flag(),
  current_role: defaulted(roleSchema),
  model_name: text(),
  llm_policy: map(z.unknown()),
  selected_skill_ids: list(z.string()),
  selected_tool_ids: list(z.string()),
  selected_tool_set_ids: list(z.string()),
  source_updated_at: integer(),
  created_at: integer(),
  updated_at: integer(),
});
export type AgentDefinition = z.output<typeof agentDefinitionSchema>;

export const agentDefinitionListSchema = z
  .array(agentDefinitionSchema)
  .nullish()
  .transform((items) => items ?? []);

export const modelOptionSchema = record({ model_name: text(), description: text(), is_default: flag() });
export type ModelOption = z.output<typeof modelOptionSchema>;
export const modelOptionListSchema = z
  .array(modelOptionSchema)
  .nullish()
  .transform((items) => items ?? []);
