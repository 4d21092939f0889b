// POST /workgroups/{id}/agents: adds an agent to the draft, from a definition id or a temporary
// definition; the server creates its session.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import type { AgentDefinition } from "../../agent-definitions";
import { invalidateWorkGroups } from "./list-work-groups";
import { groupAgentSchema, groupPath, parseRecord } from "./work-group-records";

const addAgentResultSchema = z.object({ agent: groupAgentSchema, session: z.unknown() });

export interface AddAgentInput {
  id: string;
  agentDefinition: AgentDefinition | null;
  agentDefinitionId: string;
}

export async function addAgent(input: AddAgentInput) {
  const body = { agent_definition: input.agentDefinition, agent_definition_id: input.agentDefinitionId };
  return parseRecord(addAgentResultSchema, await consoleApi.requestJSON(groupPath(input.id, "agents"), body, "POST"));
}

export function useAddAgent() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: addAgent,
    onSettled: () =>
      Promise.all([
        invalidateWorkGroups(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.sessionOptions(), exact: true }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.list(), exact: true }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.allPageLists() }),
      ]),
  });
}
