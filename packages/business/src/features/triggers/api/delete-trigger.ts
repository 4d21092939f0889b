// DELETE /triggers/{id}.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { triggerPath, type TriggerId } from "./trigger-records";

export async function deleteTrigger(id: TriggerId) {
  await consoleApi.requestJSON(triggerPath(id), undefined, "DELETE");
}

export function useDeleteTrigger() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: TriggerId) => deleteTrigger(id),
    onSuccess: async (_nothing, id) => {
      client.removeQueries({ queryKey: consoleQueryKeys.triggerDetail(id) });
      await client.invalidateQueries({ queryKey: consoleQueryKeys.triggers() });
    },
  });
}
