// Administrator reads: GET /admin/skills and GET /admin/skills/{id}.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { nullableSkillDetailSchema, skillListSchema, skillPath } from "./skill-records";

export const adminSkillListQuery = () =>
  queryOptions({
    queryKey: consoleQueryKeys.adminSkills(),
    queryFn: async () => parseRecord(skillListSchema, await consoleApi.requestJSON("/admin/skills")),
  });

export const adminSkillDetailQuery = (id: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.adminSkillDetail(id),
    queryFn: async () => parseRecord(nullableSkillDetailSchema, await consoleApi.requestJSON(`/admin${skillPath(id)}`)),
    enabled: id !== "",
  });

export const useAdminSkillList = (enabled = true) => useQuery({ ...adminSkillListQuery(), enabled });
export const useAdminSkillDetail = (id: string, enabled = true) =>
  useQuery({ ...adminSkillDetailQuery(id), enabled: enabled && id !== "" });
