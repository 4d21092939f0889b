import type { RouteObject } from "react-router";
import { lazyRouteModule, type RouteModule } from "./route-module";
import Root, { ErrorBoundary as RootErrorBoundary, HydrateFallback } from "./routes/root";

// Every page is its own chunk, loaded the first time its route matches.
// Add a page with one line in the list that owns its path.
function page(id: string, path: string, load: () => Promise<RouteModule>, children?: RouteObject[]): RouteObject {
  return { id, path, lazy: lazyRouteModule(load), children };
}

export const routes: RouteObject[] = [
  {
    id: "root",
    path: "/",
    Component: Root,
    ErrorBoundary: RootErrorBoundary,
    HydrateFallback,
    children: [
      { id: "routes/_index", index: true, lazy: lazyRouteModule(() => import("./routes/_index")) },
      page("routes/login", "login", () => import("./routes/login")),
      page("routes/app", "app", () => import("./routes/app"), [
        page("routes/app.sessions", "sessions", () => import("./routes/app.sessions")),
        page("app.personal-config", "personal-config", () => import("@orvane/business/routes/app.personal-config")),
        page("app.preferences", "preferences", () => import("@orvane/business/routes/app.preferences")),
        page("app.theme", "theme", () => import("@orvane/business/routes/app.theme")),
        page("app.email-config", "email-config", () => import("@orvane/business/routes/app.email-config")),
        page("app.not-found", "*", () => import("@orvane/business/routes/app.not-found")),
      ]),
    ],
  },
];
