// GET /tools/{toolId}: one tool's detail (null for a null body).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { segment, toolSchema } from "./tool-records";

export async function getTool(toolId: string) {
  return parseRecord(toolSchema.nullable(), (await consoleApi.requestJSON(`/tools/${segment(toolId)}`)) ?? null);
}

export const toolDetailQuery = (toolId: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.toolDetail(toolId),
    queryFn: () => getTool(toolId),
    enabled: toolId !== "",
  });

export const useToolDetail = (toolId: string, enabled = true) =>
  useQuery({ ...toolDetailQuery(toolId), enabled: enabled && toolId !== "" });
