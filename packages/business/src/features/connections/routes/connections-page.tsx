import { ConnectionsPage } from "../components/connections-page";

export const handle = { breadcrumbKey: "menu.connections", titleKey: "menu.connections" };

export default function ConnectionsRoute() {
  return <ConnectionsPage />;
}
