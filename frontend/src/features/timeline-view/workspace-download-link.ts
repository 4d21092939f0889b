// Workspace download links: "/download/workspace?path=<workspace path>" on the console's own origin.
import { normalisePreviewPath } from "@/features/sessions";

export const WORKSPACE_DOWNLOAD_PATHNAME = "/download/workspace";

export function workspaceDownloadHref(path: string): string {
  return `${WORKSPACE_DOWNLOAD_PATHNAME}?${new URLSearchParams({ path }).toString()}`;
}

/** The workspace path of a download link, or "" when the text is not one. */
export function workspaceDownloadPath(href: string, origin = currentOrigin()): string {
  let url: URL;
  try {
    url = new URL(href, origin);
  } catch {
    return "";
  }
  if (url.origin !== new URL(origin).origin || url.pathname !== WORKSPACE_DOWNLOAD_PATHNAME || url.hash) return "";
  if (href.includes("#")) return "";
  const keys = [...url.searchParams.keys()];
  if (keys.length !== 1 || keys[0] !== "path") return "";
  return normalisePreviewPath(url.searchParams.get("path") ?? "");
}

function currentOrigin(): string {
  const origin = globalThis.location?.origin;
  return origin && origin !== "null" ? origin : "http://localhost";
}
