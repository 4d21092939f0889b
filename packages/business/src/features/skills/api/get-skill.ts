// GET /skills/{id}: one skill's detail, or null.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { nullableSkillDetailSchema, skillPath } from "./skill-records";

export async function getSkill(id: string) {
  return parseRecord(nullableSkillDetailSchema, await consoleApi.requestJSON(skillPath(id)));
}

export const skillDetailQuery = (id: string) =>
  queryOptions({ queryKey: consoleQueryKeys.skillDetail(id), queryFn: () => getSkill(id), enabled: id !== "" });

export const useSkillDetail = (id: string, enabled = true) =>
  useQuery({ ...skillDetailQuery(id), enabled: enabled && id !== "" });
