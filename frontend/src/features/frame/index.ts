// The signed-in frame: the /app route every app-mounted page renders inside.
import type { RouteModule } from "@orvane/business/manifest/feature-manifest";

export { preloadFrameContent } from "./frame-preload";

/** The route module of /app (the app's route table mounts the feature pages below it). */
export const loadFrameRoute = (): Promise<RouteModule> => import("./routes/frame-route");

/** The not-found page of unknown addresses below /app (inside the frame). */
export const loadNotFoundRoute = (): Promise<RouteModule> => import("./routes/not-found-route");
