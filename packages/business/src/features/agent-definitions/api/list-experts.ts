// GET /experts: the agent definitions the user sees, public and personal, in the server's order.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import { parseRecord } from "../../../validation/record";
import { agentDefinitionListSchema } from "./agent-records";

export async function listVisibleExperts() {
  return parseRecord(agentDefinitionListSchema, await consoleApi.requestJSON("/experts"));
}

export const visibleExpertsQuery = () =>
  queryOptions({ queryKey: sessionQueryKeys.visibleExpertDefinitions(), queryFn: listVisibleExperts });

export const useVisibleExperts = () => useQuery(visibleExpertsQuery());
