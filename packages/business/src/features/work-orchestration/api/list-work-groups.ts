// GET /workgroups: every work group with its active and draft sets. Polled every 5 seconds while the
// page is visible.
import { queryOptions, useQuery, type QueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { visibilityGatedPolling } from "../../../query/polling";
import { nullableList, overviewSchema, parseRecord, type WorkGroupOverview } from "./work-group-records";

export async function listWorkGroups() {
  return parseRecord(nullableList(overviewSchema), await consoleApi.requestJSON("/workgroups"));
}

export const workGroupsQuery = () =>
  queryOptions({
    queryKey: consoleQueryKeys.workGroups(),
    queryFn: listWorkGroups,
    ...visibilityGatedPolling<WorkGroupOverview[]>(5000),
  });

export const useWorkGroups = () => useQuery(workGroupsQuery());

export const invalidateWorkGroups = (client: QueryClient) =>
  client.invalidateQueries({ queryKey: consoleQueryKeys.workGroups(), exact: true });

/** Puts an overview in place of the cached one with the same group id, or in front. */
export function putOverview(client: QueryClient, overview: WorkGroupOverview) {
  client.setQueryData<WorkGroupOverview[]>(consoleQueryKeys.workGroups(), (list) => {
    if (!list) return [overview];
    const id = overview.work_group.work_group_id;
    return list.some((o) => o.work_group.work_group_id === id)
      ? list.map((o) => (o.work_group.work_group_id === id ? overview : o))
      : [overview, ...list];
  });
}
