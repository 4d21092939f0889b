import { SessionListPage } from "../components/session-list/session-list-page";

export const handle = { breadcrumbKey: "menu.sessionList", titleKey: "menu.sessionList" };

export default function SessionListRoute() {
  return <SessionListPage />;
}
