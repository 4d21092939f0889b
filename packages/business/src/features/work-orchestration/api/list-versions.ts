// GET /workgroups/{id}/versions: the group's versions, newest first.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { groupPath, nullableList, parseRecord, versionSchema } from "./work-group-records";

export async function listVersions(id: string) {
  return parseRecord(nullableList(versionSchema), await consoleApi.requestJSON(groupPath(id, "versions")));
}

export const versionsQuery = (id: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.workGroupVersions(id),
    queryFn: () => listVersions(id),
    enabled: id !== "",
  });

export const useVersions = (id: string) => useQuery(versionsQuery(id));
