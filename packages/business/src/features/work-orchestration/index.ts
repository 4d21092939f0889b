// Work orchestration: the work group graph (agents and their connections) with its layouts, and
// the per-user local view of a group (positions and local agent overrides) kept in local storage,
// and the canvas that draws the graph.
import type { FeatureManifest } from "../../manifest/feature-manifest";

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

export const workOrchestrationFeature: FeatureManifest = {
  name: "work-orchestration",
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
