// DELETE /workgroups/{id}/edges/{edgeId}: removes a connection from the draft.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { invalidateWorkGroups } from "./list-work-groups";
import { groupPath } from "./work-group-records";

export async function deleteEdge(input: { id: string; edgeId: string }) {
  await consoleApi.requestJSON(groupPath(input.id, "edges", input.edgeId), undefined, "DELETE");
}

export function useDeleteEdge() {
  const client = useQueryClient();
  return useMutation({ mutationFn: deleteEdge, onSettled: () => invalidateWorkGroups(client) });
}
