// POST /tools/mcp/test: the server probes the configuration (transport and tools). Invalidates
// nothing. A plain call for the same reason as the save: the body carries the API key.
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import type { McpRequestBody } from "../model/mcp-form";
import { mcpProbeSchema } from "./tool-records";

export async function probeMcpServer(body: McpRequestBody) {
  return parseRecord(mcpProbeSchema, await consoleApi.requestJSON("/tools/mcp/test", body, "POST"));
}
