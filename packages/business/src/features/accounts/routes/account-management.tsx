import { AccountManagementPage } from "../components/account-management-page";

export const handle = { breadcrumbKey: "menu.personalSettings", titleKey: "menu.personalSettings" };

export default AccountManagementPage;
