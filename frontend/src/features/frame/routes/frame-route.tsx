import { redirect, type LoaderFunctionArgs } from "react-router";
import { authService } from "@orvane/business/auth/auth-service";
import { AppFrame } from "../app-frame";
import { FrameErrorView } from "../frame-error-view";
import { preloadFrameContent } from "../frame-preload";
import { startFrameReads } from "../frame-reads";

/**
 * `/app` and below need a valid access token (renewed when close to expiry). At the workspace's
 * addresses its code is fetched meanwhile, and its first reads start once the token is valid.
 */
export async function clientLoader({ request }: Pick<LoaderFunctionArgs, "request">) {
  const { pathname } = new URL(request.url);
  preloadFrameContent(pathname);
  try {
    await authService.getAccessToken();
  } catch (error) {
    if (!authService.hasSession()) return redirect("/login");
    // Still signed in (the renewal could not reach the server): the frame's error view offers a retry.
    throw error;
  }
  startFrameReads(pathname);
  return null;
}

export const ErrorBoundary = FrameErrorView;

export default AppFrame;
