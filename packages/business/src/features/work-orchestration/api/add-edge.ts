// POST /workgroups/{id}/edges: connects two agents of the draft.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { invalidateWorkGroups } from "./list-work-groups";
import { groupEdgeSchema, groupPath, parseRecord } from "./work-group-records";

export async function addEdge(input: { id: string; source: string; target: string }) {
  const body = { source_agent_id: input.source, target_agent_id: input.target };
  return parseRecord(groupEdgeSchema, await consoleApi.requestJSON(groupPath(input.id, "edges"), body, "POST"));
}

export function useAddEdge() {
  const client = useQueryClient();
  return useMutation({ mutationFn: addEdge, onSettled: () => invalidateWorkGroups(client) });
}
