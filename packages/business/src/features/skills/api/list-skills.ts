// GET /skills: my skill list.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { skillListSchema } from "./skill-records";

export async function listSkills() {
  return parseRecord(skillListSchema, await consoleApi.requestJSON("/skills"));
}

export const skillListQuery = () => queryOptions({ queryKey: consoleQueryKeys.skills(), queryFn: listSkills });

export const useSkillList = (enabled = true) => useQuery({ ...skillListQuery(), enabled });
