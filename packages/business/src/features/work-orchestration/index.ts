// Work orchestration: the work group graph (agents and their connections) with its layouts, and
// the per-user local view of a group (positions and local agent overrides) kept in local storage.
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
export { clearLocalViews, emptyLocalView, mergeLayout, moveNode, readLocalView, removeLocalView, setOverride, writeLocalView, type LocalView } from "./model/local-view";
