import { McpPage } from "../components/mcp-page";

export const handle = { breadcrumbKey: "menu.mcp", titleKey: "menu.mcp" };

export default function McpRoute() {
  return <McpPage />;
}
