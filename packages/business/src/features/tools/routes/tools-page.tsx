import { ToolsPage } from "../components/tools-page";

export const handle = { breadcrumbKey: "menu.tools", titleKey: "menu.tools" };

export default function ToolsRoute() {
  return <ToolsPage />;
}
