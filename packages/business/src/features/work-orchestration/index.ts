// Work orchestration: the work group graph (agents and their connections) with its layouts, and
// the per-user local view of a group (positions and local agent overrides) kept in local storage,
// the canvas that draws the graph, and the work orchestration page (list, modes, drafts, publishing).
import { authService } from "../../auth/auth-service";
import type { FeatureManifest } from "../../manifest/feature-manifest";
import { localStore } from "../../storage/local-storage";
import { clearLocalViews } from "./model/local-view";

export {
  autoLayout,
  buildGraph,
  CARD_HEIGHT,
  CARD_WIDTH,
  INITIAL_VIEWPORT,
  MAX_ZOOM,
  MIN_ZOOM,
  type Graph,
  type GraphEdge,
  type GraphNode,
  type GroupAgent,
  type GroupEdge,
} from "./model/graph";
export {
  clearLocalViews,
  emptyLocalView,
  mergeLayout,
  moveNode,
  readLocalView,
  removeLocalView,
  setOverride,
  writeLocalView,
  type LocalView,
} from "./model/local-view";
export { OrchestrationCanvas, type OrchestrationCanvasProps } from "./components/orchestration-canvas";

/** Sign-out or expiry (no sign-in left): drop every local view of the user who left. */
function clearViewsAfterSignOut(principalID: string) {
  if (!authService.hasSession()) clearLocalViews(localStore, principalID);
}

export const workOrchestrationFeature: FeatureManifest = {
  name: "work-orchestration",
  routes: [
    {
      id: "app.work-orchestration",
      path: "work-orchestration",
      mount: "app",
      load: () => import("./routes/work-orchestration-page"),
    },
  ],
  onSignOut: [clearViewsAfterSignOut],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
