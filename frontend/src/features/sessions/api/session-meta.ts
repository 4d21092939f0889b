// GET and POST /sessions/{id}/meta: the session's meta record, and saving its capabilities (the agent
// prompt, model, provider policy and loaded skills and tools).
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { isRealSessionId } from "../model/session-record";
import { jsonObject, str, stringList } from "../wire-fields";

export const sessionMetaSchema = z.object({
  agent_definition: z
    .record(z.string(), z.unknown())
    .nullish()
    .transform((value) => value ?? null),
  allow_subdelegation: z
    .boolean()
    .nullish()
    .transform((value) => value ?? false),
  current_plan_id: str(),
  current_task_id: str(),
  goal: str(),
  parent_session_id: str(),
  primary_topic: str(),
  session_id: str(),
  status: str(),
  last_round_status: str(),
  user_supplement: str(),
  model_name: str(),
  selected_skill_ids: stringList(),
  selected_tool_ids: stringList(),
  llm_policy: jsonObject(),
  session_context_summary: z.unknown().transform((value) => value ?? null),
});
export type SessionMeta = z.infer<typeof sessionMetaSchema>;

/** What the capability drawer saves: exactly these five keys. */
export interface SessionCapabilities {
  agent_definition: Record<string, unknown> | null;
  model_name: string;
  llm_policy: Record<string, unknown>;
  selected_skill_ids: string[];
  selected_tool_ids: string[];
}

const metaPath = (sessionId: string) => `/sessions/${encodeURIComponent(sessionId)}/meta`;

export const sessionMetaQuery = (sessionId: string) =>
  queryOptions({
    queryKey: sessionQueryKeys.meta(sessionId),
    queryFn: async () => sessionMetaSchema.parse(await consoleApi.requestJSON(metaPath(sessionId))),
  });

export const useSessionMeta = (sessionId: string, enabled = true) =>
  useQuery({ ...sessionMetaQuery(sessionId), enabled: enabled && isRealSessionId(sessionId) });

export async function saveSessionCapabilities(sessionId: string, capabilities: SessionCapabilities) {
  const body: SessionCapabilities = {
    agent_definition: capabilities.agent_definition,
    model_name: capabilities.model_name,
    llm_policy: capabilities.llm_policy,
    selected_skill_ids: capabilities.selected_skill_ids,
    selected_tool_ids: capabilities.selected_tool_ids,
  };
  return sessionMetaSchema.parse(await consoleApi.requestJSON(metaPath(sessionId), body, "POST"));
}

/** Saves; the answer replaces the cached meta. */
export function useSaveSessionCapabilities(sessionId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (capabilities: SessionCapabilities) => saveSessionCapabilities(sessionId, capabilities),
    onSuccess: (meta) => queryClient.setQueryData(sessionQueryKeys.meta(sessionId), meta),
  });
}
