// The route table the app mounted, so a page can tell whether an address has a
// page before sending the user there (a feature may not be part of this build).
import { matchRoutes, type RouteObject } from "react-router";

let mounted: RouteObject[] = [];

export function setMountedRoutes(routes: RouteObject[]): void {
  mounted = routes;
}

/** True when the address matches a page of the mounted table (a catch-all does not count). */
export function isMountedPath(pathname: string): boolean {
  const matches = matchRoutes(mounted, pathname);
  if (!matches) return false;
  return matches[matches.length - 1].route.path !== "*";
}
