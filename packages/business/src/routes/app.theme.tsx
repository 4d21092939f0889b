import { redirect } from "react-router";

// An old address kept working: the loader moves on before the page is
// entered, so the old address never becomes a history entry.
export const handle = { breadcrumbKey: "menu.preferences", titleKey: "menu.preferences" };

export function clientLoader() {
  return redirect("/app/account-management#preferences");
}

export default function Redirecting() {
  return null;
}
