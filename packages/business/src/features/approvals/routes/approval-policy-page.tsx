import { PolicyPage } from "../components/policy-page";

export const handle = { breadcrumbKey: "menu.approvalPolicy", titleKey: "menu.approvalPolicy" };

export default function ApprovalPolicyRoute() {
  return <PolicyPage />;
}
