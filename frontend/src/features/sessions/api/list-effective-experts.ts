// GET /experts/effective: the experts a new session can be run by (loaded while the dialog is open).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { agentDefinitionSchema, type AgentDefinition } from "@orvane/business/features/agent-definitions";

const listSchema = z
  .array(z.unknown())
  .nullish()
  .transform((items) =>
    (items ?? []).flatMap((item) => {
      const parsed = agentDefinitionSchema.safeParse(item);
      return parsed.success ? [parsed.data] : [];
    }),
  );

export async function listEffectiveExperts(): Promise<AgentDefinition[]> {
  return listSchema.parse(await consoleApi.requestJSON("/experts/effective"));
}

export const effectiveExpertsQuery = () =>
  queryOptions({ queryKey: sessionQueryKeys.expertDefinitions(), queryFn: listEffectiveExperts });

export const useEffectiveExperts = (enabled: boolean) => useQuery({ ...effectiveExpertsQuery(), enabled });
