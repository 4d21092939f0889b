// GET /admin/tools/{toolId}: one tool of the global catalogue (null for a null body).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { segment, toolSchema } from "./tool-records";

export async function getAdminTool(toolId: string) {
  return parseRecord(toolSchema.nullable(), (await consoleApi.requestJSON(`/admin/tools/${segment(toolId)}`)) ?? null);
}

export const adminToolDetailQuery = (toolId: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.adminToolDetail(toolId),
    queryFn: () => getAdminTool(toolId),
    enabled: toolId !== "",
  });

export const useAdminToolDetail = (toolId: string, enabled = true) =>
  useQuery({ ...adminToolDetailQuery(toolId), enabled: enabled && toolId !== "" });
