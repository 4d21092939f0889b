// POST /tools/mcp/test: the server probes the configuration (transport and tools). Invalidates nothing.
import { useMutation } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import type { McpRequestBody } from "../model/mcp-form";
import { mcpProbeSchema } from "./tool-records";

export async function probeMcpServer(body: McpRequestBody) {
  return parseRecord(mcpProbeSchema, await consoleApi.requestJSON("/tools/mcp/test", body, "POST"));
}

export const useProbeMcpServer = () => useMutation({ mutationFn: probeMcpServer });
