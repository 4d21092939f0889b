import {
  Background,
  BackgroundVariant,
  MarkerType,
  ReactFlow,
  ReactFlowProvider,
  useNodesState,
  type Edge,
  type OnConnectEnd,
  type ReactFlowProps,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  autoLayout,
  CARD_HEIGHT,
  CARD_WIDTH,
  INITIAL_VIEWPORT,
  MAX_ZOOM,
  MIN_ZOOM,
  type Graph,
  type Position,
} from "../model/graph";
import { AgentCard, CARD_HANDLES, type AgentCardNode } from "./agent-card";
import { CanvasControls } from "./canvas-controls";
import { ConnectionPreview } from "./connection-preview";
import { useDarkClass } from "./use-dark-class";

const nodeTypes = { "agent-card": AgentCard };
const PREVIEW_LINE = { strokeDasharray: "7 6", strokeWidth: 2 };
const PRO_OPTIONS = { hideAttribution: true };
type Handlers = Pick<
  ReactFlowProps<AgentCardNode, Edge>,
  | "onNodeClick"
  | "onEdgeClick"
  | "onNodeContextMenu"
  | "onPaneClick"
  | "onEdgesDelete"
  | "onNodeDragStop"
  | "onConnectEnd"
>;

/**
 * The canvas's event handlers, made once and calling the latest props: handlers that changed on
 * every render would redraw every card in view each time the canvas renders.
 */
function useStableHandlers(props: OrchestrationCanvasProps): Handlers {
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  return useMemo<Handlers>(() => {
    const onConnectEnd: OnConnectEnd = (event, state) => {
      // the drop counts on the whole card, not only on its (invisible) handle
      const point = "changedTouches" in event ? event.changedTouches[0] : event;
      const under = document.elementFromPoint(point.clientX, point.clientY);
      const target = state.toNode?.id ?? under?.closest<HTMLElement>("[data-agent-id]")?.dataset.agentId ?? "";
      if (target) latest.current.onConnectDrop?.(target);
    };
    return {
      onNodeClick: (_event, node) => latest.current.onSelectAgent(node.id),
      onEdgeClick: (_event, edge) => latest.current.onSelectEdge?.(edge.id),
      onNodeContextMenu: (event, node) => {
        event.preventDefault();
        latest.current.onAgentContextMenu?.(node.id, event.clientX, event.clientY);
      },
      onPaneClick: () => latest.current.onPaneClick?.(),
      onEdgesDelete: (removed) => latest.current.onDeleteEdges?.(removed.map((e) => e.id)),
      onNodeDragStop: (_event, node) => latest.current.onMoveNode(node.id, { x: node.position.x, y: node.position.y }),
      onConnectEnd,
    };
  }, []);
}

export interface OrchestrationCanvasProps {
  graph: Graph;
  selectedAgentId: string;
  /** the selected connection ("" for none) */
  selectedEdgeId?: string;
  /** the agent waiting for its connection target ("" for none) */
  pendingSourceId?: string;
  /** editing is allowed (draft mode) */
  editable?: boolean;
  onSelectAgent: (agentId: string) => void;
  onSelectEdge?: (edgeId: string) => void;
  /** a right click on a card, at the pointer's window position */
  onAgentContextMenu?: (agentId: string, x: number, y: number) => void;
  /** a connection drag from the pending source ended on another card */
  onConnectDrop?: (targetAgentId: string) => void;
  /** the canvas's delete key removed these connections */
  onDeleteEdges?: (edgeIds: string[]) => void;
  /** a click on the empty canvas */
  onPaneClick?: () => void;
  /** a node was dragged to a new place */
  onMoveNode: (agentId: string, position: Position) => void;
  /** the automatic layout computed these positions */
  onLayout: (positions: Record<string, Position>) => void;
}

function CanvasBody(props: OrchestrationCanvasProps) {
  const { t } = useTranslation();
  const dark = useDarkClass();
  const [locked, setLocked] = useState(false);
  const selectedEdge = props.selectedEdgeId ?? "";
  const pending = props.pendingSourceId ?? "";
  const editable = props.editable ?? false;
  const handlers = useStableHandlers(props);
  const built = useMemo<AgentCardNode[]>(
    () =>
      props.graph.nodes.map((node) => ({
        id: node.agentId,
        type: "agent-card",
        position: { x: node.x, y: node.y },
        // known up front: no card has to be drawn before the canvas knows whether it is in view
        initialWidth: CARD_WIDTH,
        initialHeight: CARD_HEIGHT,
        handles: CARD_HANDLES,
        // already measured: a card coming into view while the canvas pans measures as it says, so
        // React Flow reports no size change and the canvas does not rebuild every node meanwhile
        measured: { width: CARD_WIDTH, height: CARD_HEIGHT },
        data: {
          node,
          selected: node.agentId === props.selectedAgentId || node.agentId === pending,
          pending: node.agentId === pending,
        },
        // cards leave only through the context menu, which asks the server
        deletable: false,
      })),
    [props.graph, props.selectedAgentId, pending],
  );
  const [nodes, setNodes, onNodesChange] = useNodesState<AgentCardNode>(built);
  const container = useRef<HTMLDivElement>(null);
  const sourceNode = pending ? nodes.find((n) => n.id === pending) : undefined;
  useEffect(() => setNodes(built), [built, setNodes]);
  const titles = useMemo(() => new Map(props.graph.nodes.map((n) => [n.agentId, n.title])), [props.graph]);
  const edges = useMemo<Edge[]>(
    () =>
      props.graph.edges.map((edge) => {
        const selected = edge.id === selectedEdge;
        return {
          id: edge.id,
          source: edge.source,
          target: edge.target,
          type: "default",
          selected,
          deletable: editable,
          reconnectable: false,
          interactionWidth: 18,
          markerEnd: { type: MarkerType.ArrowClosed },
          ariaLabel: t("workGroups.ariaEdge", {
            source: titles.get(edge.source) ?? "",
            target: titles.get(edge.target) ?? "",
          }),
          style: selected
            ? { stroke: "var(--color-zinc-900, #18181b)", strokeWidth: 2.5 }
            : { stroke: "var(--color-zinc-300, #d4d4d8)", strokeWidth: 1.5 },
        };
      }),
    [props.graph, selectedEdge, titles, t, editable],
  );

  return (
    <div className="relative h-full w-full" ref={container}>
      <ReactFlow<AgentCardNode, Edge>
        nodes={nodes}
        edges={edges}
        nodeTypes={nodeTypes}
        onNodesChange={onNodesChange}
        defaultViewport={INITIAL_VIEWPORT}
        minZoom={MIN_ZOOM}
        maxZoom={MAX_ZOOM}
        forceColorMode={dark ? "dark" : "light"}
        autoPanOnNodeDrag={false}
        connectOnClick={false}
        connectionDragThreshold={0}
        nodeDragThreshold={4}
        selectNodesOnDrag={false}
        zoomOnDoubleClick={false}
        nodesConnectable={editable && pending !== "" && !locked}
        connectionLineStyle={PREVIEW_LINE}
        elevateEdgesOnSelect
        nodesDraggable={!locked && pending === ""}
        elementsSelectable={!locked}
        onlyRenderVisibleElements
        proOptions={PRO_OPTIONS}
        {...handlers}
      >
        <Background variant={BackgroundVariant.Dots} gap={28} size={1} />
        <CanvasControls
          locked={locked}
          onToggleLock={() => setLocked(!locked)}
          onAutoLayout={() => props.onLayout(autoLayout(props.graph))}
        />
      </ReactFlow>
      <ConnectionPreview container={container} source={sourceNode ? sourceNode.position : null} />
    </div>
  );
}

/** A work group drawn as agent cards joined by arrows, on a pannable, zoomable canvas. */
export function OrchestrationCanvas(props: OrchestrationCanvasProps) {
  return (
    <div className="h-full min-h-[420px] w-full" data-testid="orchestration-canvas">
      <ReactFlowProvider>
        <CanvasBody {...props} />
      </ReactFlowProvider>
    </div>
  );
}
