// GET /tools/mcp: my MCP server configurations.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { mcpServerListSchema } from "./tool-records";

export async function listMcpServers() {
  return parseRecord(mcpServerListSchema, await consoleApi.requestJSON("/tools/mcp"));
}

export const mcpServersQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.userMCPServers(), queryFn: listMcpServers });

export const useMcpServers = () => useQuery(mcpServersQuery());
