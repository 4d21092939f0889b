// GET /workgroups/{id}/versions/{versionId}: one version's agents and edges.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { groupPath, parseRecord, versionDetailSchema } from "./work-group-records";

export async function getVersionDetail(id: string, versionId: string) {
  return parseRecord(versionDetailSchema, await consoleApi.requestJSON(groupPath(id, "versions", versionId)));
}

export const versionDetailQuery = (id: string, versionId: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.workGroupVersion(id, versionId),
    queryFn: () => getVersionDetail(id, versionId),
    enabled: id !== "" && versionId !== "",
  });

export const useVersionDetail = (id: string, versionId: string) => useQuery(versionDetailQuery(id, versionId));
