import type { RouteObject } from "react-router";
import { lazyRouteModule } from "./route-module";
import Root, { ErrorBoundary as RootErrorBoundary, HydrateFallback } from "./routes/root";

// Every page is its own chunk, loaded the first time its route matches.
// Add a page with one line in the list that owns its path.
export const routes: RouteObject[] = [
  {
    id: "root",
    path: "/",
    Component: Root,
    ErrorBoundary: RootErrorBoundary,
    HydrateFallback,
    children: [
      { id: "routes/_index", index: true, lazy: lazyRouteModule(() => import("./routes/_index")) },
      { id: "routes/login", path: "login", lazy: lazyRouteModule(() => import("./routes/login")) },
      {
        id: "routes/app",
        path: "app",
        lazy: lazyRouteModule(() => import("./routes/app")),
        children: [
          {
            id: "routes/app.sessions",
            path: "sessions",
            lazy: lazyRouteModule(() => import("./routes/app.sessions")),
          },
          {
            id: "app.not-found",
            path: "*",
            lazy: lazyRouteModule(() => import("@orvane/business/routes/app.not-found")),
          },
        ],
      },
    ],
  },
];
