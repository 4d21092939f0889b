import { redirect } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { AppFrame } from "../app-frame";
import { FrameErrorView } from "../frame-error-view";

/** `/app` and below need a valid access token (renewed when close to expiry). */
export async function clientLoader() {
  try {
    await authService.getAccessToken();
  } catch {
    return redirect("/login");
  }
  return null;
}

export const ErrorBoundary = FrameErrorView;

export default AppFrame;
