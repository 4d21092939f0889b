// GET /skills/{id}/directory?path=: one directory of a skill's files.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { directoryListingSchema, skillPath } from "./skill-records";

export async function listSkillDirectory(id: string, path: string) {
  const query = new URLSearchParams({ path });
  return parseRecord(directoryListingSchema, await consoleApi.requestJSON(`${skillPath(id)}/directory?${query}`));
}

export const skillDirectoryQuery = (id: string, path: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.skillResourceDirectory(id, path),
    queryFn: () => listSkillDirectory(id, path),
  });

export const useSkillDirectory = (id: string, path: string, enabled: boolean) =>
  useQuery({ ...skillDirectoryQuery(id, path), enabled });
