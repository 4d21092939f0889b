import { redirect } from "react-router";

// An old address kept working: the loader moves on before the page is
// entered, so the old address never becomes a history entry.
export const handle = { breadcrumbKey: "menu.personalSettings", titleKey: "menu.personalSettings" };

export function clientLoader() {
  return redirect("/app/account-management");
}

export default function Redirecting() {
  return null;
}
