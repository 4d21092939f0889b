// POST /workgroups/{id}/publish: the draft becomes the active version.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { invalidateWorkGroups, putOverview } from "./list-work-groups";
import { groupPath, overviewSchema, parseRecord } from "./work-group-records";

export async function publishDraft(id: string) {
  return parseRecord(overviewSchema, await consoleApi.requestJSON(groupPath(id, "publish"), undefined, "POST"));
}

export function usePublishDraft() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: publishDraft,
    onSuccess: (overview) => putOverview(client, overview),
    onSettled: (_data, _error, id) =>
      Promise.all([
        invalidateWorkGroups(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.workGroupVersions(id), exact: true }),
      ]),
  });
}
