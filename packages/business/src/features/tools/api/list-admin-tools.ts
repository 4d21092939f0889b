// GET /admin/tools: the global tool catalogue as administrators see it.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { toolListSchema } from "./tool-records";

export async function listAdminTools() {
  return parseRecord(toolListSchema, await consoleApi.requestJSON("/admin/tools"));
}

export const adminToolsQuery = () => queryOptions({ queryKey: consoleQueryKeys.adminTools(), queryFn: listAdminTools });

export const useAdminTools = (enabled = true) => useQuery({ ...adminToolsQuery(), enabled });
