import { redirect } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { singleSignOnCompletionPath } from "@orvane/business/features/login";
import { readServerBaseURI } from "../desktop-runtime/desktop-runtime";

/** `/`: to the console when a server is configured and a sign-in is stored, else to the login page. */
export async function clientLoader() {
  // A single sign-on comes back here (the one document the host serves); the login page finishes it.
  const signOnCompletion = singleSignOnCompletionPath(window.location.search, window.location.hash);
  if (signOnCompletion) return redirect(signOnCompletion);
  const baseURI = await readServerBaseURI();
  return redirect(baseURI !== "" && authService.hasSession() ? "/app" : "/login");
}

export default function EntryRedirect() {
  return null;
}
