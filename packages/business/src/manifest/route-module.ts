import type { RouteObject } from "react-router";
import type { RouteModule } from "./feature-manifest";

type LazyRoute = Exclude<RouteObject["lazy"], undefined | Record<string, unknown>>;

/** Maps a lazily imported route module onto the router's route fields. */
export function lazyRouteModule(load: () => Promise<RouteModule>): LazyRoute {
  return async () => {
    const mod = await load();
    return {
      Component: mod.default ?? null,
      loader: mod.clientLoader,
      ErrorBoundary: mod.ErrorBoundary,
      handle: mod.handle,
    };
  };
}
