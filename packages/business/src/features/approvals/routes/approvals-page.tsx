import { ApprovalsPage } from "../components/approvals-page";

export const handle = { breadcrumbKey: "menu.approvals", titleKey: "menu.approvals" };

export default function ApprovalsRoute() {
  return <ApprovalsPage />;
}
