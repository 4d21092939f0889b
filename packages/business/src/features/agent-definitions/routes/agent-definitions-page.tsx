import { AgentDefinitionsPage } from "../components/agent-definitions-page";

export const handle = { breadcrumbKey: "menu.agentDefinitions", titleKey: "menu.agentDefinitions" };

export default function AgentDefinitionsRoute() {
  return <AgentDefinitionsPage />;
}
