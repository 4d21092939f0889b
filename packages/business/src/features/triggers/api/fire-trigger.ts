// POST /triggers/{id}/fire: fires a trigger by hand. The event lands in the target session, so its
// messages, meta and every session list are refreshed too.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { invalidateSessionChoices } from "../../../query/session-choices";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import { parseRecord } from "../../../validation/record";
import { putTrigger } from "./save-trigger";
import { fireResultSchema, triggerPath, type TriggerId } from "./trigger-records";

export interface FireBody {
  activation_message: string;
  token: string;
}

export async function fireTrigger(id: TriggerId, body: FireBody) {
  const data = await consoleApi.requestJSON(
    triggerPath(id, "/fire"),
    { activation_message: body.activation_message, token: body.token, payload: "", occurred_at: 0, refs: [] },
    "POST",
  );
  return parseRecord(fireResultSchema, data);
}

export function useFireTrigger() {
  const client = useQueryClient();
  return useMutation({
    // The token typed for the call must not outlive it in the mutation cache.
    gcTime: 0,
    mutationFn: ({ id, body }: { id: TriggerId; body: FireBody }) => fireTrigger(id, body),
    onSuccess: async ({ trigger }) => {
      putTrigger(client, trigger);
      const session = trigger.target_session_id;
      await Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.triggers() }),
        invalidateSessionChoices(client),
        client.invalidateQueries({ queryKey: sessionQueryKeys.messages(session) }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.meta(session) }),
      ]);
    },
  });
}
