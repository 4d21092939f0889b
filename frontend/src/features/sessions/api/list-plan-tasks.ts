// GET /plans/{planId}/tasks?session_id=: a plan's tasks.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { int, str } from "../wire-fields";

export const planTaskSchema = z.object({
  id: z.string(),
  plan_id: str(),
  title: str(),
  objective: str(),
  order: int(),
  status: str(),
  task_session_id: str(),
  failure_reason: str(),
});
export type PlanTaskRecord = z.infer<typeof planTaskSchema>;

export function readPlanTasks(data: unknown): PlanTaskRecord[] {
  if (!Array.isArray(data)) return [];
  return data.flatMap((item) => {
    const parsed = planTaskSchema.safeParse(item);
    return parsed.success ? [parsed.data] : [];
  });
}

export const planTasksQuery = (sessionId: string, planId: string) =>
  queryOptions({
    queryKey: sessionQueryKeys.planTasks(sessionId, planId),
    queryFn: async () =>
      readPlanTasks(
        await consoleApi.requestJSON(
          `/plans/${encodeURIComponent(planId)}/tasks?${new URLSearchParams({ session_id: sessionId })}`,
        ),
      ),
  });

export const usePlanTasks = (sessionId: string, planId: string) =>
  useQuery({ ...planTasksQuery(sessionId, planId), enabled: !!sessionId && !!planId });
