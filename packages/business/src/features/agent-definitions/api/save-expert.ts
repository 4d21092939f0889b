// POST /experts: save an agent definition (an empty id creates one). Invalidates both expert lists.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import { parseRecord } from "../../../validation/record";
import type { ExpertSaveBody } from "../model/agent-draft";
import { agentDefinitionSchema } from "./agent-records";

export async function saveExpert(body: ExpertSaveBody) {
  return parseRecord(agentDefinitionSchema, await consoleApi.requestJSON("/experts", body, "POST"));
}

export function useSaveExpert() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: saveExpert,
    onSettled: () =>
      Promise.all([
        client.invalidateQueries({ queryKey: sessionQueryKeys.visibleExpertDefinitions(), exact: true }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.expertDefinitions(), exact: true }),
      ]),
  });
}
