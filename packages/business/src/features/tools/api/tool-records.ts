// Shapes of tools and MCP server configurations as the server sends them. Absent or null fields
// take their defaults; integers accept numbers or decimal strings.
import { z } from "zod";
import { flag, integer, list, map, oneOf, record, text } from "../../../validation/record";

export const toolIdSchema = z.string().min(1).brand<"ToolId">();
export type ToolId = z.output<typeof toolIdSchema>;

export const toolSchema = record({
  tool_id: toolIdSchema,
  name: text(),
  function_name: text(),
  summary: text(),
  summary_status: text("available"),
  source: text("unknown"),
  source_scope: text(),
  ready: flag(true),
  readiness_status: text("ready"),
  readiness_reason: text(),
  overrides_global: flag(),
  cleanup_allowed: flag(),
  parameters: text("{}"),
  output_contract: text(),
  approval_required: flag(),
  allow_network: flag(),
  allowed_hosts: list(z.string()),
  sensitive_actions: list(z.string()),
  data_domains: list(z.string()),
  risk_level: text(),
  secret_policy: text(),
  default_session_tool: flag(),
  mcp_server_name: text(),
  mcp_tool_name: text(),
  mcp_connection_scope: text(),
  mcp_connection_cache_key: text(),
});
export type Tool = z.output<typeof toolSchema>;
export const toolListSchema = z
  .array(toolSchema)
  .nullish()
  .transform((items) => items ?? []);

const protocol = () => oneOf(["streamable_http", "sse"], "streamable_http");

export const mcpServerSchema = record({
  name: text(),
  endpoint: text(),
  api_key: text(),
  headers: map(z.string()),
  protocol: protocol(),
  tool_count: integer(),
  ready: flag(true),
  readiness_status: text("ready"),
  readiness_reason: text(),
  last_checked_at: integer(),
  scope_type: text("global"),
  overrides_global: flag(),
});
export type McpServer = z.output<typeof mcpServerSchema>;
/** A configuration as the page lists it: everything but the API key. */
export type McpServerRow = Omit<McpServer, "api_key">;

/** A configuration as the query cache may hold it: everything but its API key. */
export const withoutApiKey = ({ api_key: _key, ...row }: McpServer): McpServerRow => row;
export const mcpServerListSchema = z
  .array(mcpServerSchema)
  .nullish()
  .transform((items) => items ?? []);

export const mcpProbeSchema = record({ protocol: protocol(), tool_count: integer(), tool_names: list(z.string()) });
export type McpProbeResult = z.output<typeof mcpProbeSchema>;

export const segment = (value: string) => encodeURIComponent(value);
