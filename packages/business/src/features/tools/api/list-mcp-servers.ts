// GET /tools/mcp: my MCP server configurations. The server sends each one with its API key; the
// cached list keeps every field but the key, so the key never stays in the query cache. The edit
// dialog reads the one row it opens through a plain call (`readMcpServer`).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { mcpServerListSchema, withoutApiKey, type McpServer } from "./tool-records";

export async function listMcpServers(): Promise<McpServer[]> {
  return parseRecord(mcpServerListSchema, await consoleApi.requestJSON("/tools/mcp"));
}

/** The named configuration with its API key, read fresh and kept nowhere; null when it is gone. */
export async function readMcpServer(name: string): Promise<McpServer | null> {
  return (await listMcpServers()).find((server) => server.name === name) ?? null;
}

export const mcpServersQuery = () =>
  queryOptions({
    queryKey: consoleQueryKeys.userMCPServers(),
    queryFn: async () => (await listMcpServers()).map(withoutApiKey),
  });

export const useMcpServers = (enabled = true) => useQuery({ ...mcpServersQuery(), enabled });
