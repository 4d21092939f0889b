// GET /plans?session_id=: the session's plans.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { int, str } from "../wire-fields";

export const planSchema = z.object({
  id: z.string(),
  session_id: str(),
  title: str(),
  objective: str(),
  status: str(),
  created_at: int(),
  updated_at: int(),
  closed_at: int(),
});
export type Plan = z.infer<typeof planSchema>;

function readList<T>(schema: z.ZodType<T>, data: unknown): T[] {
  if (!Array.isArray(data)) return [];
  return data.flatMap((item) => {
    const parsed = schema.safeParse(item);
    return parsed.success ? [parsed.data] : [];
  });
}

export const readPlans = (data: unknown) => readList(planSchema, data);

export const plansQuery = (sessionId: string) =>
  queryOptions({
    queryKey: sessionQueryKeys.plans(sessionId),
    queryFn: async () =>
      readPlans(await consoleApi.requestJSON(`/plans?${new URLSearchParams({ session_id: sessionId })}`)),
  });

export const usePlans = (sessionId: string, enabled: boolean) => useQuery({ ...plansQuery(sessionId), enabled });
