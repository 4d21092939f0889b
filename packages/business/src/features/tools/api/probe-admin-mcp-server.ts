// POST /admin/config/mcp/test: the server probes a global configuration. Invalidates nothing; a
// plain call because the body carries the API key.
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import type { McpRequestBody } from "../model/mcp-form";
import { mcpProbeSchema } from "./tool-records";

export async function probeAdminMcpServer(body: McpRequestBody) {
  return parseRecord(mcpProbeSchema, await consoleApi.requestJSON("/admin/config/mcp/test", body, "POST"));
}
