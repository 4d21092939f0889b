// Starts fetching the code of the page the first address lands on while the
// entry still waits for the host's answer. Without it the chunks arrive one
// after another: the entry route, its redirect (after the host has answered),
// then the target page and its imports. The router's own loads join the same
// module fetches.
import { matchRoutes, type RouteObject } from "react-router";

/** Where the entry route will most likely send the first address. */
export function likelyFirstPage(pathname: string, signedIn: boolean): string {
  if (pathname !== "/" && pathname !== "") return pathname;
  return signedIn ? "/app" : "/login";
}

/**
 * Loads the lazy route modules that `pathname` and the page it leads to need. `pageCode` start
 * the code a page draws beyond its route modules (e.g. what the frame shows at an address).
 */
export function preloadFirstPage(
  routes: RouteObject[],
  pathname: string,
  signedIn: boolean,
  pageCode: readonly ((path: string) => void)[] = [],
): Promise<void> {
  const paths = new Set([pathname || "/", likelyFirstPage(pathname, signedIn)]);
  const loads = new Set<() => unknown>();
  for (const path of paths) {
    for (const preload of pageCode) preload(path);
    for (const { route } of matchRoutes(routes, path) ?? []) {
      if (typeof route.lazy === "function") loads.add(route.lazy);
    }
  }
  // A failed load is the router's to report when it needs the module.
  return Promise.allSettled([...loads].map((load) => Promise.resolve().then(load))).then(() => undefined);
}
