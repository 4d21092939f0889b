// GET /tools: the tools that may be chosen for agents and sessions.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { toolListSchema } from "./tool-records";

export async function listSelectableTools() {
  return parseRecord(toolListSchema, await consoleApi.requestJSON("/tools"));
}

export const selectableToolsQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.selectableTools(), queryFn: listSelectableTools });

export const useSelectableTools = () => useQuery(selectableToolsQuery());
