import { redirect, type LoaderFunctionArgs } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { AppFrame } from "../app-frame";
import { FrameErrorView } from "../frame-error-view";
import { preloadFrameContent } from "../frame-preload";

/**
 * `/app` and below need a valid access token (renewed when close to expiry). At the workspace's
 * addresses its code is fetched meanwhile.
 */
export async function clientLoader({ request }: Pick<LoaderFunctionArgs, "request">) {
  preloadFrameContent(new URL(request.url).pathname);
  try {
    await authService.getAccessToken();
  } catch (error) {
    if (!authService.hasSession()) return redirect("/login");
    // Still signed in (the renewal could not reach the server): the frame's error view offers a retry.
    throw error;
  }
  return null;
}

export const ErrorBoundary = FrameErrorView;

export default AppFrame;
