// Where a user goes after signing in. Only in-console paths are accepted, so a
// crafted link cannot send the user to another origin or back to the login page.

export const DEFAULT_DESTINATION = "/app";

const PLACEHOLDER_ORIGIN = "http://console.invalid";

export function sanitiseDestination(raw: string | null | undefined): string {
  const value = raw ?? "";
  if (value === "" || !value.startsWith("/") || value.startsWith("//")) return DEFAULT_DESTINATION;
  let resolved: URL;
  try {
    resolved = new URL(value, PLACEHOLDER_ORIGIN);
  } catch {
    return DEFAULT_DESTINATION;
  }
  if (resolved.origin !== PLACEHOLDER_ORIGIN) return DEFAULT_DESTINATION;
  if (resolved.pathname === "/login" || resolved.pathname === "/admin/login") return DEFAULT_DESTINATION;
  return `${resolved.pathname}${resolved.search}${resolved.hash}`;
}

/** The login page address that continues to `raw` (sanitised) after signing in. */
export function loginPath(raw: string | null | undefined): string {
  const destination = sanitiseDestination(raw);
  if (destination === DEFAULT_DESTINATION) return "/login";
  return `/login?${new URLSearchParams({ destination }).toString()}`;
}

/**
 * Where a single sign-on sends the window back. The host answers a document
 * request only for "/", so the return goes there with the login page's query,
 * and the entry route hands the result on to the login page.
 */
export function singleSignOnReturnPath(raw: string | null | undefined): string {
  return `/${loginPath(raw).slice("/login".length)}`;
}

/** The login address that finishes a single sign-on whose result is in `hash`, or null. */
export function singleSignOnCompletionPath(search: string, hash: string): string | null {
  if (!new URLSearchParams(hash.replace(/^#/, "")).has("enterprise_auth")) return null;
  return `/login${search}${hash}`;
}
