// The MCP server calls of each page mode: my own servers, or the global ones (administrators).
import type { QueryClient } from "@tanstack/react-query";
import type { McpRequestBody } from "../model/mcp-form";
import type { ToolsPageMode } from "../model/tool-model";
import { invalidateAfterGlobalMcpChange, invalidateAfterMcpChange } from "./invalidate-mcp";
import { readAdminMcpServer } from "./list-admin-mcp-servers";
import { readMcpServer } from "./list-mcp-servers";
import { probeAdminMcpServer } from "./probe-admin-mcp-server";
import { probeMcpServer } from "./probe-mcp-server";
import { saveAdminMcpServer } from "./save-admin-mcp-server";
import { saveMcpServer } from "./save-mcp-server";
import type { McpProbeResult, McpServer } from "./tool-records";

export interface McpCalls {
  read: (name: string) => Promise<McpServer | null>;
  save: (body: McpRequestBody, currentName: string | null) => Promise<McpServer>;
  probe: (body: McpRequestBody) => Promise<McpProbeResult>;
  invalidate: (client: QueryClient) => Promise<unknown>;
}

export const MCP_CALLS: Record<ToolsPageMode, McpCalls> = {
  user: { read: readMcpServer, save: saveMcpServer, probe: probeMcpServer, invalidate: invalidateAfterMcpChange },
  admin: {
    read: readAdminMcpServer,
    save: saveAdminMcpServer,
    probe: probeAdminMcpServer,
    invalidate: invalidateAfterGlobalMcpChange,
  },
};
