// Shapes of the work groups, versions, agents and edges the server sends; absent fields take their
// defaults and integers accept decimal strings.
import { z } from "zod";
import { agentDefinitionSchema } from "../../agent-definitions";
import { integer, list, oneOf, parseRecord, record, requiredText, text } from "../../../validation/record";

export const workGroupIdSchema = z.string().brand<"WorkGroupId">();
export type WorkGroupId = z.output<typeof workGroupIdSchema>;
export const versionIdSchema = z.string().brand<"WorkGroupVersionId">();
export type VersionId = z.output<typeof versionIdSchema>;

export const DEFAULT_WORK_GROUP_TITLE = "未命名工作编排";

export const workGroupSchema = record({
  work_group_id: requiredText().pipe(workGroupIdSchema),
  title: text(DEFAULT_WORK_GROUP_TITLE),
  management_session_id: text(),
  owner_user_id: text(),
  active_version_id: text(),
  created_at: integer(),
  updated_at: integer(),
});
export type WorkGroup = z.output<typeof workGroupSchema>;

export const versionSchema = record({
  version_id: requiredText().pipe(versionIdSchema),
  version_no: integer(),
  status: oneOf(["draft", "active", "archived"], "draft"),
  work_group_id: text(),
  created_at: integer(),
  updated_at: integer(),
  published_at: integer(),
});
export type Version = z.output<typeof versionSchema>;

const usageSchema = record({
  total_tokens: integer(),
  prompt_tokens: integer(),
  completion_tokens: integer(),
  cached_prompt_tokens: integer(),
  tool_call_count: integer(),
  details: z.unknown().optional(),
});

const statsSchema = record({
  total_tool_calls: integer(),
  total_model_calls: integer(),
  latest_context_tokens: integer(),
  latest_context_budget_tokens: integer(),
  total_usage: usageSchema.nullish().transform((v) => v ?? null),
});

const runtimeSchema = record({
  status: text(),
  last_round_status: text(),
  updated_at: integer(),
  stats: statsSchema.nullish().transform((v) => v ?? null),
});

export const groupAgentSchema = record({
  agent_id: requiredText(),
  role: oneOf(["management", "agent"], "agent"),
  agent_definition: agentDefinitionSchema.nullish().transform((v) => v ?? null),
  session_id: text(),
  session_runtime: runtimeSchema.nullish().transform((v) => v ?? null),
  work_group_id: text(),
  created_at: integer(),
  updated_at: integer(),
});
export type WorkGroupAgent = z.output<typeof groupAgentSchema>;

export const groupEdgeSchema = record({
  edge_id: requiredText(),
  source_agent_id: requiredText(),
  target_agent_id: requiredText(),
  work_group_id: text(),
  created_at: integer(),
  updated_at: integer(),
});
export type WorkGroupEdge = z.output<typeof groupEdgeSchema>;

const agentSetSchema = record({ agents: list(groupAgentSchema), work_group_id: text(), updated_at: integer() });
const edgeSetSchema = record({ edges: list(groupEdgeSchema), work_group_id: text(), updated_at: integer() });
export type AgentSet = z.output<typeof agentSetSchema>;
export type EdgeSet = z.output<typeof edgeSetSchema>;

const nullable = <T extends z.ZodType>(schema: T) => schema.nullish().transform((v): z.output<T> | null => v ?? null);

/** A list element. Absent active sets are empty, dated by the group's last change. */
export const overviewSchema = z
  .object({
    work_group: workGroupSchema,
    agents: agentSetSchema.nullish(),
    edges: edgeSetSchema.nullish(),
    active_version: nullable(versionSchema),
    draft_version: nullable(versionSchema),
    draft_agents: nullable(agentSetSchema),
    draft_edges: nullable(edgeSetSchema),
  })
  .transform((o) => {
    const at = o.work_group.updated_at || o.work_group.created_at || 0;
    const groupId: string = o.work_group.work_group_id;
    return {
      ...o,
      agents: o.agents ?? { agents: [], work_group_id: groupId, updated_at: at },
      edges: o.edges ?? { edges: [], work_group_id: groupId, updated_at: at },
    };
  });
export type WorkGroupOverview = z.output<typeof overviewSchema>;

export const versionDetailSchema = record({
  work_group: workGroupSchema,
  version: versionSchema,
  agents: agentSetSchema,
  edges: edgeSetSchema,
});
export type VersionDetail = z.output<typeof versionDetailSchema>;

export const nullableList = <T extends z.ZodType>(item: T) =>
  z
    .array(item)
    .nullish()
    .transform((items): z.output<T>[] => items ?? []);

export const groupPath = (id: string, ...rest: string[]) =>
  ["/workgroups", id, ...rest].map((part, i) => (i === 0 ? part : encodeURIComponent(part))).join("/");

export { parseRecord };
