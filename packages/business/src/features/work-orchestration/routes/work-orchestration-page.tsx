import { WorkGroupsPage } from "../components/work-groups-page";

export const handle = { breadcrumbKey: "menu.workGroups", titleKey: "menu.workGroups" };

export default function WorkOrchestrationRoute() {
  return <WorkGroupsPage />;
}
