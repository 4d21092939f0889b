// Shared workspace download links: `/download/workspace?path=<workspace path>`.

export const WORKSPACE_DOWNLOAD_PATH = "/download/workspace";
/** The entry document's parameter that hands a download address on (the host serves a document only at "/"). */
export const HANDED_ON_PARAM = "download";

/** A workspace path a link may carry, or "" when it may not. */
export function linkablePath(raw: string): string {
  if (raw === "" || raw.startsWith("/") || raw.startsWith("$") || raw.includes("\\")) return "";
  if (raw.includes("://") || raw.includes("?") || raw.includes("#")) return "";
  if (/[\u0000-\u001f\u007f]/.test(raw)) return "";
  const segments = raw.split("/");
  if (segments.some((segment) => segment === "" || segment === "." || segment === "..")) return "";
  return segments[segments.length - 1].includes(".") ? raw : "";
}

export function buildWorkspaceDownloadLink(path: string): string {
  return `${WORKSPACE_DOWNLOAD_PATH}?${new URLSearchParams({ path }).toString()}`;
}

/**
 * The workspace path of a download link, or "" when `href` is not one: resolved against `origin`
 * it must have that origin, exactly the download path, no fragment and one `path` parameter only.
 */
export function parseWorkspaceDownloadLink(href: string, origin: string): string {
  let url: URL;
  try {
    url = new URL(href, origin);
  } catch {
    return "";
  }
  // Scheme and host, not `origin`: the desktop scheme's origins are opaque ("null") and would all be equal.
  const own = new URL(origin);
  if (url.protocol !== own.protocol || url.host !== own.host || url.pathname !== WORKSPACE_DOWNLOAD_PATH) return "";
  if (url.hash !== "" || href.includes("#")) return "";
  const keys = [...url.searchParams.keys()];
  if (keys.length !== 1 || keys[0] !== "path") return "";
  return linkablePath(url.searchParams.get("path") ?? "");
}

/** The address to open as a document: the entry "/" carrying the download address on. */
export function workspaceDownloadDocumentLink(path: string): string {
  return `/?${new URLSearchParams({ [HANDED_ON_PARAM]: buildWorkspaceDownloadLink(path) }).toString()}`;
}

/** The download address an entry document was handed, or null. */
export function handedOnDownload(search: string, origin: string): string | null {
  const params = new URLSearchParams(search);
  const target = params.get(HANDED_ON_PARAM);
  if (target === null || [...params.keys()].length !== 1) return null;
  const path = parseWorkspaceDownloadLink(target, origin);
  return path ? buildWorkspaceDownloadLink(path) : null;
}
