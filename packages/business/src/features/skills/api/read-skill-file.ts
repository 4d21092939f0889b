// GET /skills/{id}/file?path=&max_bytes=262144: one file of a skill, as text when it is text.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { fileContentSchema, skillPath } from "./skill-records";

export const SKILL_FILE_MAX_BYTES = 262_144;

export async function readSkillFile(id: string, path: string) {
  const query = new URLSearchParams({ path, max_bytes: String(SKILL_FILE_MAX_BYTES) });
  return parseRecord(fileContentSchema, await consoleApi.requestJSON(`${skillPath(id)}/file?${query}`));
}

export const skillFileQuery = (id: string, path: string) =>
  queryOptions({ queryKey: consoleQueryKeys.skillFilePreview(id, path), queryFn: () => readSkillFile(id, path) });

export const useSkillFile = (id: string, path: string) =>
  useQuery({ ...skillFileQuery(id, path), enabled: path !== "" });
