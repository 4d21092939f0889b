// DELETE /workgroups/{id}. The group's agent sessions go with it, so the session lists are refetched.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import { invalidateWorkGroups } from "./list-work-groups";
import { groupPath, type WorkGroupOverview } from "./work-group-records";

export async function deleteWorkGroup(id: string) {
  await consoleApi.requestJSON(groupPath(id), undefined, "DELETE");
}

export function useDeleteWorkGroup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: deleteWorkGroup,
    onSuccess: (_nothing, id) =>
      client.setQueryData<WorkGroupOverview[]>(consoleQueryKeys.workGroups(), (list) =>
        list?.filter((o) => o.work_group.work_group_id !== id),
      ),
    onSettled: () =>
      Promise.all([
        invalidateWorkGroups(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.sessionOptions(), exact: true }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.list(), exact: true }),
        client.invalidateQueries({ queryKey: sessionQueryKeys.allPageLists() }),
      ]),
  });
}
