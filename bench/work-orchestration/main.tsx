// Benchmark page for the work group canvas: window.canvasBench.draw(kind, workers) mounts either the
// console's canvas (agent cards, the graph built and laid out from a work group) or the baseline,
// React Flow with the same nodes at fixed positions drawn as default nodes, and reports the time
// from the start of the render to the first frame in which every node in the document is shown and
// the arrows are drawn.
// window.canvasBench.frames(ms) records frame times while the runner pans and zooms. The cards'
// texts come from the console's English dictionaries, loaded before the page reports ready.
import { ReactFlow, ReactFlowProvider, type Edge, type Node } from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { MemoryRouter } from "react-router";
import {
  buildGraph,
  emptyLocalView,
  OrchestrationCanvas,
  workOrchestrationFeature,
  type GroupAgent,
  type GroupEdge,
} from "../../packages/business/src/features/work-orchestration";
import { changeConsoleLanguage, setFeatureDictionaries } from "../../packages/business/src/i18n/instance";
import "./page.css";

function workGroup(workers: number): { agents: GroupAgent[]; edges: GroupEdge[] } {
  const agents: GroupAgent[] = [
    { agent_id: "m", role: "management", agent_definition: null, session_id: "s-m", session_runtime: null, created_at: 0 },
  ];
  for (let i = 0; i < workers; i++) {
    agents.push({
      agent_id: `w${i}`,
      role: "agent",
      agent_definition: null,
      session_id: i % 2 ? `s-${i}` : "",
      session_runtime: { status: i % 3 ? "running" : "idle", last_round_status: "done", stats: { total_tool_calls: i % 9, total_usage: { total_tokens: i * 137 } } },
      created_at: i + 1,
    });
  }
  const edges: GroupEdge[] = agents.slice(1).map((a, i) => ({ edge_id: `e${i}`, source_agent_id: i % 4 ? `w${i - 1}` : "m", target_agent_id: a.agent_id }));
  return { agents, edges };
}

const dictionaries = workOrchestrationFeature.dictionaries!;
setFeatureDictionaries({ "zh-CN": [dictionaries["zh-CN"]], "en-US": [dictionaries["en-US"]] });
const i18n = await changeConsoleLanguage("en-US");
const texts = {
  managementTitle: i18n.t("workGroups.managementAgent"),
  managementDescription: i18n.t("workGroups.fallbackManagementDescription"),
  agentDescription: i18n.t("workGroups.fallbackAgentDescription"),
};

function Baseline({ workers }: { workers: number }) {
  // the same nodes and edges, at fixed positions, drawn by React Flow's default node
  const nodes: Node[] = Array.from({ length: workers + 1 }, (_, i) => ({
    id: i === 0 ? "m" : `w${i - 1}`,
    position: { x: (i % 20) * 260, y: Math.floor(i / 20) * 160 },
    data: { label: i === 0 ? "Management agent" : `Agent ${i}` },
  }));
  const edges: Edge[] = Array.from({ length: workers }, (_, i) => ({ id: `e${i}`, source: i % 4 ? `w${i - 1}` : "m", target: `w${i}` }));
  return (
    <ReactFlowProvider>
      <ReactFlow nodes={nodes} edges={edges} defaultViewport={{ x: 0, y: 0, zoom: 0.85 }} minZoom={0.45} maxZoom={1.3} proOptions={{ hideAttribution: true }} />
    </ReactFlowProvider>
  );
}

function Console({ workers }: { workers: number }) {
  const group = workGroup(workers);
  const graph = buildGraph({ ...group, managementSessionId: "", view: emptyLocalView(), draft: false, texts });
  return (
    <I18nextProvider i18n={i18n}>
      <MemoryRouter>
        <OrchestrationCanvas graph={graph} selectedAgentId="" onSelectAgent={() => undefined} onMoveNode={() => undefined} onLayout={() => undefined} />
      </MemoryRouter>
    </I18nextProvider>
  );
}

let root: Root | null = null;
const host = document.getElementById("root")!;
const frame = () => new Promise((done) => requestAnimationFrame(() => done(null)));

declare global {
  interface Window {
    canvasBench: {
      draw(kind: "console" | "baseline", workers: number): Promise<{ nodes: number; ms: number }>;
      frames(ms: number): Promise<number[]>;
    };
  }
}

window.canvasBench = {
  async draw(kind, workers) {
    root?.unmount();
    host.replaceChildren();
    root = createRoot(host);
    const start = performance.now();
    flushSync(() => root!.render(kind === "console" ? <Console workers={workers} /> : <Baseline workers={workers} />));
    // React Flow hides a node until it knows its size, and draws an edge only once it knows where
    // both ends' connection points are; the console's canvas puts only the nodes in view into the
    // document, the baseline every node. The same condition for both: nodes in the document, none
    // hidden, and the edges drawn.
    for (;;) {
      await frame();
      const inDocument = host.querySelectorAll(".react-flow__node").length;
      const hidden = host.querySelectorAll(".react-flow__node[style*='visibility: hidden']").length;
      const edges = host.querySelectorAll(".react-flow__edge path").length;
      if (inDocument > 0 && hidden === 0 && edges > 0 && (kind === "console" || inDocument === workers + 1))
        return { nodes: inDocument, ms: performance.now() - start };
      if (performance.now() - start > 30_000) throw new Error(`only ${inDocument - hidden} nodes shown`);
    }
  },
  async frames(ms) {
    const times: number[] = [];
    let last = performance.now();
    const end = last + ms;
    while (performance.now() < end) {
      await frame();
      const now = performance.now();
      times.push(now - last);
      last = now;
    }
    return times;
  },
};
document.body.dataset.ready = "true";
