// POST /workgroups/{id} with a title: renames the group.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { invalidateWorkGroups } from "./list-work-groups";
import { groupPath, parseRecord, workGroupSchema, type WorkGroupOverview } from "./work-group-records";

export async function renameWorkGroup(input: { id: string; title: string }) {
  return parseRecord(
    workGroupSchema,
    await consoleApi.requestJSON(groupPath(input.id), { title: input.title }, "POST"),
  );
}

export function useRenameWorkGroup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: renameWorkGroup,
    onSuccess: (group) =>
      client.setQueryData<WorkGroupOverview[]>(consoleQueryKeys.workGroups(), (list) =>
        list?.map((o) => (o.work_group.work_group_id === group.work_group_id ? { ...o, work_group: group } : o)),
      ),
    onSettled: () => invalidateWorkGroups(client),
  });
}
