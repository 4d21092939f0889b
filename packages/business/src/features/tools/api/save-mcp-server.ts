// POST /tools/mcp (create) and POST /tools/mcp/{currentName} (update, possibly renaming).
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import type { McpRequestBody } from "../model/mcp-form";
import { invalidateAfterMcpChange } from "./invalidate-mcp";
import { mcpServerSchema, segment } from "./tool-records";

export async function saveMcpServer(body: McpRequestBody, currentName: string | null) {
  const path = currentName === null ? "/tools/mcp" : `/tools/mcp/${segment(currentName)}`;
  return parseRecord(mcpServerSchema, await consoleApi.requestJSON(path, body, "POST"));
}

export function useSaveMcpServer() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ body, currentName }: { body: McpRequestBody; currentName: string | null }) =>
      saveMcpServer(body, currentName),
    onSuccess: () => invalidateAfterMcpChange(client),
  });
}
