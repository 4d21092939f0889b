// POST /admin/config/mcp (create) and POST /admin/config/mcp/{currentName} (update, possibly
// renaming) for global MCP servers. A plain call for the same reason as the personal save: the body
// carries the API key. Callers invalidate through `invalidateAfterGlobalMcpChange`.
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import type { McpRequestBody } from "../model/mcp-form";
import { mcpServerSchema, segment } from "./tool-records";

export async function saveAdminMcpServer(body: McpRequestBody, currentName: string | null) {
  const path = currentName === null ? "/admin/config/mcp" : `/admin/config/mcp/${segment(currentName)}`;
  return parseRecord(mcpServerSchema, await consoleApi.requestJSON(path, body, "POST"));
}
