// POST /workgroups/{id}/draft: opens the draft version (the server returns an existing one).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { invalidateWorkGroups, putOverview } from "./list-work-groups";
import { groupPath, overviewSchema, parseRecord } from "./work-group-records";

export async function createDraft(id: string) {
  return parseRecord(overviewSchema, await consoleApi.requestJSON(groupPath(id, "draft"), undefined, "POST"));
}

export function useCreateDraft() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: createDraft,
    onSuccess: (overview) => putOverview(client, overview),
    onSettled: (_data, _error, id) =>
      Promise.all([
        invalidateWorkGroups(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.workGroupVersions(id), exact: true }),
      ]),
  });
}
