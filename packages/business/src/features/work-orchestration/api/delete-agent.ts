// DELETE /workgroups/{id}/agents/{agentId}: removes an agent (and its edges) from the draft.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { invalidateWorkGroups } from "./list-work-groups";
import { groupPath } from "./work-group-records";

export async function deleteAgent(input: { id: string; agentId: string }) {
  await consoleApi.requestJSON(groupPath(input.id, "agents", input.agentId), undefined, "DELETE");
}

export function useDeleteAgent() {
  const client = useQueryClient();
  return useMutation({ mutationFn: deleteAgent, onSettled: () => invalidateWorkGroups(client) });
}
