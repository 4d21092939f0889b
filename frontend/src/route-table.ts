import type { RouteObject } from "react-router";
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";
import { featureRouteObjects } from "@orvane/business/manifest/compose";
import { setMountedRoutes } from "@orvane/business/manifest/mounted-routes";
import { lazyRouteModule } from "@orvane/business/manifest/route-module";
import { APP_FEATURES } from "./app-features";
import { loadFrameRoute, loadNotFoundRoute } from "./features/frame";
import Root, { ErrorBoundary as RootErrorBoundary, HydrateFallback } from "./routes/root";

// Every page is its own chunk, loaded the first time its route matches. The
// app's own routes are here; every other page comes from a feature manifest
// listed in app-features.ts.

/** Route ids and paths the app itself owns (features may not claim them). */
export const CORE_ROUTE_IDS = ["root", "routes/_index", "routes/app", "routes/app.sessions", "app.not-found"];
export const CORE_PATHS = [
  { mount: "root", path: "app" },
  { mount: "app", path: "sessions" },
  { mount: "app", path: "*" },
] as const;

export function buildRoutes(features: readonly FeatureManifest[]): RouteObject[] {
  return [
    {
      id: "root",
      path: "/",
      Component: Root,
      ErrorBoundary: RootErrorBoundary,
      HydrateFallback,
      children: [
        { id: "routes/_index", index: true, lazy: lazyRouteModule(() => import("./routes/_index")) },
        {
          id: "routes/app",
          path: "app",
          lazy: lazyRouteModule(loadFrameRoute),
          children: [
            {
              id: "routes/app.sessions",
              path: "sessions",
              lazy: lazyRouteModule(() => import("./routes/app.sessions")),
            },
            ...featureRouteObjects(features, "app"),
            // The catch-all stays last: unknown paths below /app keep the frame.
            { id: "app.not-found", path: "*", lazy: lazyRouteModule(loadNotFoundRoute) },
          ],
        },
        ...featureRouteObjects(features, "root"),
      ],
    },
  ];
}

export const routes: RouteObject[] = buildRoutes(APP_FEATURES);
setMountedRoutes(routes);
