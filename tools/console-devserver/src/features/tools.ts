// Tools and MCP servers: the user's tool view (GET /users/{userId}/tools, GET and DELETE
// /tools/{toolId}, GET /tools) and personal MCP servers (GET/POST /tools/mcp, POST and DELETE
// /tools/mcp/{name}, POST /tools/mcp/test). Saving or probing an MCP server talks to it for real
// (see mcp-probe.ts); its discovered tools join the user's tool list as personal MCP tools.
// Administrators keep global MCP servers (GET/POST /admin/config/mcp, POST and DELETE
// /admin/config/mcp/{name}, POST /admin/config/mcp/test) whose tools every user sees as global MCP
// tools, unless the user's own server offers a tool of the same name, which then overrides it; and
// the global catalogue (GET /admin/tools, GET and DELETE /admin/tools/{toolId}).
import { badRequest, forbidden, notFound, refused } from "../envelope.ts";
import { probeMcp, ProbeError, type ProbeResult } from "./mcp-probe.ts";
import type { Feature } from "./registry.ts";

export const DEFAULT_PROBE_TIMEOUT_MS = 10_000;
const MAX_SERVERS = 50;
const MAX_HEADERS = 50;
const MAX_FIELD_CHARS = 4096;

export interface McpServer {
  name: string;
  endpoint: string;
  api_key: string;
  headers: Record<string, string>;
  protocol: "streamable_http" | "sse";
  tool_count: number;
  tool_names: string[];
  ready: boolean;
  readiness_status: string;
  readiness_reason: string;
  last_checked_at: number;
  scope_type: string;
  overrides_global: boolean;
}

export interface StoredTool {
  tool_id: string;
  name: string;
  function_name: string;
  summary: string;
  summary_status?: string;
  source: string;
  source_scope?: string;
  ready?: boolean;
  readiness_reason?: string;
  cleanup_allowed?: boolean;
  parameters?: string;
  output_contract?: string;
  approval_required?: boolean;
  allow_network?: boolean;
  allowed_hosts?: string[];
  sensitive_actions?: string[];
  risk_level?: string;
  mcp_server_name?: string;
  mcp_tool_name?: string;
  mcp_connection_scope?: string;
}

/** Tools every user sees; absent fields exercise the console's defaults. */
const BUILTIN_TOOLS: StoredTool[] = [
  {
    tool_id: "builtin.web_search",
    name: "Web search",
    function_name: "web_search",
    summary: "Searches the web and returns the top results with their links.",
    source: "builtin",
    parameters: '{"type":"object","properties":{"query":{"type":"string"}},"required":["query"]}',
    allow_network: true,
    allowed_hosts: ["search.example.com"],
    risk_level: "low",
  },
  {
    tool_id: "builtin.read_file",
    name: "Read file",
    function_name: "read_file",
    summary: "Reads a text file of the workspace.",
    source: "builtin",
    parameters: '{"type":"object","properties":{"path":{"type":"string"}}}',
    output_contract: '{"type":"object","properties":{"text":{"type":"string"}}}',
  },
  {
    tool_id: "external.crm_lookup",
    name: "CRM lookup",
    function_name: "crm_lookup",
    summary: "Looks up a customer record.",
    summary_status: "stale",
    source: "external",
    source_scope: "user",
    cleanup_allowed: true,
    parameters: "{not json",
    approval_required: true,
    sensitive_actions: ["read_customer"],
  },
  {
    tool_id: "external.retired_export",
    name: "",
    function_name: "retired_export",
    summary: "",
    source: "external",
    source_scope: "user",
    ready: false,
    readiness_reason: "the provider was removed",
    cleanup_allowed: true,
  },
];

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const TOKEN = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;
const CONTROL = /[\u0000-\u001f\u007f]/;

function field(body: Record<string, unknown>, key: string): string {
  const v = body[key];
  if (v === undefined || v === null) return "";
  if (typeof v !== "string") throw badRequest(`${key} must be a string`);
  if (v.length > MAX_FIELD_CHARS) throw badRequest(`${key} is longer than ${MAX_FIELD_CHARS} characters`);
  return v.trim();
}

export interface McpBody {
  name: string;
  endpoint: string;
  api_key: string;
  headers: Record<string, string>;
}

/** The posted MCP configuration, checked. Messages never repeat the API key or header values. */
export function readMcpBody(body: unknown, requireName = true): McpBody {
  if (!isObject(body)) throw badRequest("an MCP configuration is required");
  const name = field(body, "name");
  if (requireName && !name) throw badRequest("name is required");
  if (CONTROL.test(name) || name.includes("/")) throw badRequest("name must not contain control characters or slashes");
  const endpoint = field(body, "endpoint");
  if (!endpoint) throw badRequest("endpoint is required");
  let url: URL;
  try {
    url = new URL(endpoint);
  } catch {
    throw badRequest("endpoint is not a URL");
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") throw badRequest("endpoint must be an http or https URL");
  if (url.username || url.password) throw badRequest("endpoint must not hold a user name or password; use the API key or a header");
  const api_key = field(body, "api_key");
  if (CONTROL.test(api_key)) throw badRequest("api_key must not contain control characters");
  if (body.headers !== undefined && body.headers !== null && !isObject(body.headers)) throw badRequest("headers must be an object of strings");
  const entries = Object.entries((body.headers ?? {}) as Record<string, unknown>);
  if (entries.length > MAX_HEADERS) throw badRequest(`at most ${MAX_HEADERS} headers`);
  const headers: Record<string, string> = {};
  for (const [key, value] of entries) {
    if (!TOKEN.test(key)) throw badRequest(`header name ${JSON.stringify(key.slice(0, 64))} is not a valid header name`);
    if (typeof value !== "string") throw badRequest(`header ${key} must be a string`);
    if (CONTROL.test(value.replace(/\t/g, ""))) throw badRequest(`header ${key} must not contain line breaks or control characters`);
    if (value.length > MAX_FIELD_CHARS) throw badRequest(`header ${key} is longer than ${MAX_FIELD_CHARS} characters`);
    headers[key] = value.trim();
  }
  return { name, endpoint, api_key, headers };
}

interface ToolsDoc {
  servers: Record<string, McpServer[]>;
  removed: Record<string, string[]>;
  /** global MCP servers (administrators) and the global tools removed from every view */
  global?: McpServer[];
  removedGlobal?: string[];
}

export const toolsFeature: Feature = {
  name: "tools",
  register(ctx) {
    const doc = ctx.store.document<ToolsDoc>("tools", () => ({ servers: {}, removed: {} }));
    let probeTimeoutMs = DEFAULT_PROBE_TIMEOUT_MS;
    const serversOf = (userId: string) => doc.get().servers[userId] ?? [];

    const globalServers = () => doc.get().global ?? [];

    const mcpTools = (server: McpServer, scope: "user" | "global", overrides: ReadonlySet<string>) =>
      server.tool_names.map(
        (tool): StoredTool => ({
          tool_id: `${scope === "user" ? "mcp" : "global_mcp"}.${server.name}.${tool}`,
          name: tool,
          function_name: tool,
          summary: `${tool} on ${server.name}`,
          source: scope === "user" ? "personal_mcp" : "global_mcp",
          source_scope: scope === "user" ? "user" : "",
          ready: server.ready,
          readiness_reason: server.readiness_reason,
          cleanup_allowed: scope === "user",
          ...(overrides.has(tool) ? { overrides_global: true } : {}),
          mcp_server_name: server.name,
          mcp_tool_name: tool,
          mcp_connection_scope: scope,
        }),
      );

    /** The global catalogue: built-in tools and the tools of the global MCP servers. */
    const globalTools = (): StoredTool[] => {
      const removed = new Set(doc.get().removedGlobal ?? []);
      const global = globalServers().flatMap((server) => mcpTools(server, "global", new Set()));
      return [...BUILTIN_TOOLS, ...global].filter((tool) => !removed.has(tool.tool_id));
    };

    const toolsOf = (userId: string): StoredTool[] => {
      const removed = new Set(doc.get().removed[userId] ?? []);
      const globalNames = new Set(globalServers().flatMap((server) => server.tool_names));
      const mine = serversOf(userId).flatMap((server) => mcpTools(server, "user", globalNames));
      const overridden = new Set(mine.map((tool) => tool.mcp_tool_name));
      const global = globalTools().filter((tool) => tool.source !== "global_mcp" || !overridden.has(tool.mcp_tool_name));
      return [...global, ...mine].filter((tool) => !removed.has(tool.tool_id));
    };

    const probe = async (target: McpBody): Promise<ProbeResult> => {
      try {
        return await probeMcp(target, probeTimeoutMs);
      } catch (err) {
        if (err instanceof ProbeError) throw refused(`MCP probe failed: ${err.message}`);
        throw err;
      }
    };

    /**
     * Saves a configuration after probing it; a failed probe saves it as not ready. `listOf` picks
     * the list inside the document: a user's servers or the global ones.
     */
    const save = async (
      listOf: (all: ToolsDoc) => McpServer[],
      scope: "user" | "global",
      body: McpBody,
      currentName: string | null,
    ): Promise<McpServer> => {
      let result: ProbeResult | null = null;
      let reason = "";
      try {
        result = await probe(body);
      } catch (err) {
        reason = (err as Error).message;
      }
      const server: McpServer = {
        ...body,
        protocol: result?.protocol ?? "streamable_http",
        tool_count: result?.tool_count ?? 0,
        tool_names: result?.tool_names ?? [],
        ready: result !== null,
        readiness_status: result ? "ready" : "unreachable",
        readiness_reason: reason,
        last_checked_at: Date.now(),
        scope_type: scope,
        overrides_global: false,
      };
      return doc.update((all) => {
        const list = listOf(all);
        const at = currentName === null ? -1 : list.findIndex((s) => s.name === currentName);
        if (currentName !== null && at < 0) throw notFound("no MCP server with this name");
        if (list.some((s, i) => s.name === body.name && i !== at)) throw badRequest("an MCP server with this name exists");
        if (at < 0 && list.length >= MAX_SERVERS) throw badRequest(`at most ${MAX_SERVERS} MCP servers`);
        if (at < 0) list.push(server);
        else list[at] = server;
        return server;
      });
    };
    const userList = (userId: string) => (all: ToolsDoc) => (all.servers[userId] ??= []);
    const globalList = (all: ToolsDoc) => (all.global ??= []);
    const removeFrom = (list: McpServer[], name: string) => {
      const at = list.findIndex((s) => s.name === name);
      if (at < 0) throw notFound("no MCP server with this name");
      list.splice(at, 1);
    };
    const view = ({ tool_names: _names, ...server }: McpServer) => server;
    // A personal server named like a global one replaces it for its user.
    const userView = (server: McpServer) => ({
      ...view(server),
      overrides_global: globalServers().some((g) => g.name === server.name),
    });

    ctx.route("GET", "/tools/mcp", ({ user }) => serversOf(user!.id).map(userView));
    ctx.route("POST", "/tools/mcp/test", async ({ body }) => probe(readMcpBody(body, false)));
    ctx.route("POST", "/tools/mcp", async ({ user, body }) => userView(await save(userList(user!.id), "user", readMcpBody(body), null)));
    ctx.route("POST", "/tools/mcp/:name", async ({ user, body, params }) =>
      userView(await save(userList(user!.id), "user", readMcpBody(body), params.name)),
    );
    ctx.route("DELETE", "/tools/mcp/:name", ({ user, params }) => {
      doc.update((all) => removeFrom(userList(user!.id)(all), params.name));
      return null;
    });

    ctx.route("GET", "/admin/config/mcp", () => globalServers().map(view), "admin");
    ctx.route("POST", "/admin/config/mcp/test", async ({ body }) => probe(readMcpBody(body, false)), "admin");
    ctx.route("POST", "/admin/config/mcp", async ({ body }) => view(await save(globalList, "global", readMcpBody(body), null)), "admin");
    ctx.route(
      "POST",
      "/admin/config/mcp/:name",
      async ({ body, params }) => view(await save(globalList, "global", readMcpBody(body), params.name)),
      "admin",
    );
    ctx.route(
      "DELETE",
      "/admin/config/mcp/:name",
      ({ params }) => {
        doc.update((all) => removeFrom(globalList(all), params.name));
        return null;
      },
      "admin",
    );

    // The global catalogue as administrators see it: a global MCP tool may be removed for everyone.
    const adminTools = () =>
      globalTools().map((tool) => (tool.source === "global_mcp" ? { ...tool, cleanup_allowed: true } : tool));
    ctx.route("GET", "/admin/tools", () => adminTools(), "admin");
    ctx.route(
      "GET",
      "/admin/tools/:toolId",
      ({ params }) => {
        const tool = adminTools().find((t) => t.tool_id === params.toolId);
        if (!tool) throw notFound("no tool with this id");
        return tool;
      },
      "admin",
    );
    ctx.route(
      "DELETE",
      "/admin/tools/:toolId",
      ({ params }) => {
        const tool = adminTools().find((t) => t.tool_id === params.toolId);
        if (!tool) throw notFound("no tool with this id");
        if (!tool.cleanup_allowed) throw forbidden("this tool cannot be removed");
        doc.update((all) => void (all.removedGlobal ??= []).push(tool.tool_id));
        return null;
      },
      "admin",
    );

    ctx.route("GET", "/users/:userId/tools", ({ user, params }) => {
      if (params.userId !== user!.id) throw forbidden("you may list only your own tools");
      return toolsOf(user!.id);
    });
    ctx.route("GET", "/tools", ({ user }) => toolsOf(user!.id).filter((tool) => tool.ready !== false));
    ctx.route("GET", "/tools/:toolId", ({ user, params }) => {
      const tool = toolsOf(user!.id).find((t) => t.tool_id === params.toolId);
      if (!tool) throw notFound("no tool with this id");
      return tool;
    });
    ctx.route("DELETE", "/tools/:toolId", ({ user, params }) => {
      const tool = toolsOf(user!.id).find((t) => t.tool_id === params.toolId);
      if (!tool) throw notFound("no tool with this id");
      if (!tool.cleanup_allowed) throw forbidden("this tool cannot be removed");
      doc.update((all) => void (all.removed[user!.id] ??= []).push(tool.tool_id));
      return null;
    });

    ctx.control("POST", "tools/probe-timeout", (body) => {
      const ms = Number(body.ms);
      probeTimeoutMs = Number.isFinite(ms) && ms > 0 ? ms : DEFAULT_PROBE_TIMEOUT_MS;
      return { ms: probeTimeoutMs };
    });
  },
};
