// POST /triggers/{id}/toggle {enabled}.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseTrigger, triggerPath, type TriggerId } from "./trigger-records";

export async function toggleTrigger(id: TriggerId, enabled: boolean) {
  return parseTrigger(await consoleApi.requestJSON(triggerPath(id, "/toggle"), { enabled }, "POST"));
}

export function useToggleTrigger() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ id, enabled }: { id: TriggerId; enabled: boolean }) => toggleTrigger(id, enabled),
    onSuccess: async (trigger) => {
      await Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.triggers() }),
        client.invalidateQueries({ queryKey: consoleQueryKeys.triggerDetail(trigger.id) }),
      ]);
    },
  });
}
