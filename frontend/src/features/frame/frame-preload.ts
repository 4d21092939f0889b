import { preloadSessionWorkspace } from "@/features/sessions";
import { isWorkspacePath } from "./frame-identity";

/**
 * Starts fetching the code the frame draws at `pathname` beyond its route modules: at the
 * workspace's addresses, the session workspace's. A failed fetch is left to the render to report.
 */
export function preloadFrameContent(pathname: string): void {
  if (isWorkspacePath(pathname)) preloadSessionWorkspace();
}
