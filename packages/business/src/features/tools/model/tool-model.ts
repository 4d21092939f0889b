// Pure rules of the tools page: names, search text, availability, source labels, schema text.

interface ToolLike {
  tool_id: string;
  name: string;
  summary: string;
  source: string;
  source_scope: string;
  ready: boolean;
  summary_status: string;
  overrides_global: boolean;
}

/** The first non-blank of name and id; "" when both are blank (the page shows its unknown-tool text). */
export const toolDisplayName = (tool: Pick<ToolLike, "name" | "tool_id">) => tool.name.trim() || tool.tool_id.trim();

export const toolSearchText = (tool: ToolLike) =>
  [tool.name, tool.tool_id, tool.summary, tool.source]
    .map((part) => part.trim())
    .filter(Boolean)
    .join("\n")
    .toLowerCase();

export const isToolAvailable = (tool: Pick<ToolLike, "ready" | "summary_status">) =>
  tool.ready && tool.summary_status === "available";

export type SourceLabelKey =
  | "adminTools.globalMcp"
  | "adminTools.personalMcpOverride"
  | "adminTools.personalMcp"
  | "common.builtIn"
  | "adminTools.external"
  | "adminTools.personalTool"
  | "adminTools.tool";

export function toolSourceLabel(tool: Pick<ToolLike, "source" | "source_scope" | "overrides_global">): SourceLabelKey {
  switch (tool.source) {
    case "global_mcp":
      return "adminTools.globalMcp";
    case "personal_mcp":
      return tool.overrides_global ? "adminTools.personalMcpOverride" : "adminTools.personalMcp";
    case "builtin":
      return "common.builtIn";
    case "external":
      return "adminTools.external";
    default:
      return tool.source_scope === "user" ? "adminTools.personalTool" : "adminTools.tool";
  }
}

/** JSON text with two-space indentation; text that is not JSON stays as it is; empty shows "{}". */
export function prettyJson(text: string, empty = "{}"): string {
  if (!text.trim()) return empty;
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}

/** Which catalogue a page works on: the signed-in user's own, or the global one (administrators). */
export type ToolsPageMode = "user" | "admin";
