import { redirect } from "react-router";
import { authService } from "../../../auth/auth-service";
import { fetchSetupState } from "../api/setup-state";
import { SetupPage } from "../components/setup-page";
import { setupEntryRedirect } from "../model/wizard-steps";

/** A finished setup, or a set-up server visited without a sign-in, never shows the wizard. */
export async function clientLoader() {
  let target: string | null = null;
  try {
    target = setupEntryRedirect(await fetchSetupState(), authService.hasSession());
  } catch {
    // unreadable now: the page shows the failure with a retry
  }
  return target ? redirect(target) : null;
}

export default SetupPage;
