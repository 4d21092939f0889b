import type { LoaderFunctionArgs, RouteObject } from "react-router";
import type { ComponentType } from "react";

/**
 * Shape of a route module file: the page as the default export, plus an
 * optional client loader, error view and handle record.
 */
export interface RouteModule {
  default?: ComponentType;
  clientLoader?: (args: LoaderFunctionArgs) => unknown;
  ErrorBoundary?: ComponentType;
  handle?: unknown;
}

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
