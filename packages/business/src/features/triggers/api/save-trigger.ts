// POST /triggers (create) and POST /triggers/{id} (update). The answer goes into the cached list
// (replacing the trigger with its id, else in front) and its detail; then the prefix is refreshed.
// The answer's one-time token is handed to the caller and kept out of the cache.
import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import type { TriggerBody } from "../model/schedule";
import { parseTrigger, triggerPath, type Trigger, type TriggerId } from "./trigger-records";

export async function saveTrigger(id: TriggerId | null, body: TriggerBody): Promise<Trigger> {
  const data = await consoleApi.requestJSON(id ? triggerPath(id) : "/triggers", body, "POST");
  return parseTrigger(data);
}

/** Writes a trigger (without its one-time token) into the list and its detail. */
export function putTrigger(client: QueryClient, trigger: Trigger): void {
  const kept = { ...trigger, token_once: "" };
  client.setQueryData<Trigger[]>(consoleQueryKeys.triggerList(), (list) => {
    if (!list) return [kept];
    return list.some((t) => t.id === kept.id) ? list.map((t) => (t.id === kept.id ? kept : t)) : [kept, ...list];
  });
  client.setQueryData(consoleQueryKeys.triggerDetail(kept.id), kept);
}

export function useSaveTrigger() {
  const client = useQueryClient();
  return useMutation({
    // A typed or generated token must not outlive the call in the mutation cache.
    gcTime: 0,
    mutationFn: ({ id, body }: { id: TriggerId | null; body: TriggerBody }) => saveTrigger(id, body),
    onSuccess: async (trigger) => {
      putTrigger(client, trigger);
      await client.invalidateQueries({ queryKey: consoleQueryKeys.triggers() });
    },
  });
}
