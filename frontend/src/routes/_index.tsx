import { redirect } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { readServerBaseURI } from "../desktop-runtime/desktop-runtime";

/** `/`: to the console when a server is configured and a sign-in is stored, else to the login page. */
export async function clientLoader() {
  const baseURI = await readServerBaseURI();
  return redirect(baseURI !== "" && authService.hasSession() ? "/app" : "/login");
}

export default function EntryRedirect() {
  return null;
}
