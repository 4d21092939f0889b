import { redirect } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { singleSignOnCompletionPath } from "@orvane/business/features/login";
import { handedOnDownload } from "@orvane/business/features/workspace-download";
import { readServerBaseURI } from "../desktop-runtime/desktop-runtime";

/** `/`: to the console when a server is configured and a sign-in is stored, else to the login page. */
export async function clientLoader() {
  // A single sign-on comes back here (the one document the host serves); the login page finishes it.
  const signOnCompletion = singleSignOnCompletionPath(window.location.search, window.location.hash);
  if (signOnCompletion) return redirect(signOnCompletion);
  let baseURI = "";
  try {
    baseURI = await readServerBaseURI();
  } catch {
    // The host refused the stored address: the login page shows why and takes another one.
    return redirect("/login");
  }
  // A workspace download opened as a document arrives here too; its page asks for a sign-in if needed.
  const download = handedOnDownload(window.location.search, `${window.location.protocol}//${window.location.host}`);
  if (download) return redirect(download);
  return redirect(baseURI !== "" && authService.hasSession() ? "/app" : "/login");
}

export default function EntryRedirect() {
  return null;
}
