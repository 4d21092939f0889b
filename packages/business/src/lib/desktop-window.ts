// Where the console runs. The desktop window serves it from its own scheme (orvane://console); a
// browser gets it over http(s), from the host's loopback server or a development server. Both may
// carry the host bridge, so the bridge alone does not tell the window from a browser.

/** The scheme the desktop window serves the console from. */
export const DESKTOP_WINDOW_PROTOCOL = "orvane:";

/** True when the page is the desktop window's own console document. */
export function inDesktopWindow(location: Pick<Location, "protocol"> | undefined = globalThis.location): boolean {
  return location?.protocol === DESKTOP_WINDOW_PROTOCOL;
}
