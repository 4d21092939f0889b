// Tools: "My tools" (the user's view of the tool catalogue, detail drawer, removal of removable
// projections) and "My MCP" (personal MCP server configurations with the server-side probe).
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { selectableToolsQuery, useSelectableTools } from "./api/list-selectable-tools";
export type { McpServer, Tool, ToolId } from "./api/tool-records";
export { toolDisplayName } from "./model/tool-model";

export const toolsFeature: FeatureManifest = {
  name: "tools",
  routes: [
    { id: "app.tools", path: "tools", mount: "app", load: () => import("./routes/tools-page") },
    { id: "app.mcp", path: "mcp", mount: "app", load: () => import("./routes/mcp-page") },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
