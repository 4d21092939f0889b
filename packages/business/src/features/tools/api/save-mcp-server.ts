// POST /tools/mcp (create) and POST /tools/mcp/{currentName} (update, possibly renaming).
// Deliberately a plain call rather than a mutation: the body carries the API key, and a mutation
// keeps its variables (and the reply, which repeats the key) in the mutation cache after it settles.
// Callers invalidate through `invalidateAfterMcpChange`.
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import type { McpRequestBody } from "../model/mcp-form";
import { mcpServerSchema, segment } from "./tool-records";

export async function saveMcpServer(body: McpRequestBody, currentName: string | null) {
  const path = currentName === null ? "/tools/mcp" : `/tools/mcp/${segment(currentName)}`;
  return parseRecord(mcpServerSchema, await consoleApi.requestJSON(path, body, "POST"));
}
