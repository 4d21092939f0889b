import { TriggersPage } from "../components/triggers-page";

export const handle = { breadcrumbKey: "menu.triggers", titleKey: "menu.triggers" };

export default function TriggersRoute() {
  return <TriggersPage />;
}
