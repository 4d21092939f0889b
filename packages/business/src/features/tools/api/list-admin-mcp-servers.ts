// GET /admin/config/mcp: the global MCP server configurations (administrators). As with my own
// servers, the cached list keeps every field but the API key; the edit dialog reads the one row it
// opens through a plain call (`readAdminMcpServer`).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { mcpServerListSchema, withoutApiKey, type McpServer } from "./tool-records";

export async function listAdminMcpServers(): Promise<McpServer[]> {
  return parseRecord(mcpServerListSchema, await consoleApi.requestJSON("/admin/config/mcp"));
}

/** The named global configuration with its API key, read fresh and kept nowhere; null when it is gone. */
export async function readAdminMcpServer(name: string): Promise<McpServer | null> {
  return (await listAdminMcpServers()).find((server) => server.name === name) ?? null;
}

export const adminMcpServersQuery = () =>
  queryOptions({
    queryKey: consoleQueryKeys.adminMCPServers(),
    queryFn: async () => (await listAdminMcpServers()).map(withoutApiKey),
  });

export const useAdminMcpServers = (enabled = true) => useQuery({ ...adminMcpServersQuery(), enabled });
