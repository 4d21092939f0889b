// Harness page for the timeline view. ?mode=gallery draws one conversation with
// every kind of card (?lang=zh-CN|en-US, ?theme=light|dark) for screenshots;
// ?mode=bench exposes window.timelineBench for bench/timeline-view/run.mjs.
import { StrictMode, useEffect, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { I18nextProvider } from "react-i18next";
import {
  createHistoryTimeline,
  mergeLiveNodes,
  upsertRuntimeAssistantTurn,
  visibleNodes,
  type HistoryTimeline,
} from "../../frontend/src/features/sessions/session-timeline-mapper";
import type { TimelineNode } from "../../frontend/src/features/sessions";
import {
  ScrollToLatestButton,
  TimelineView,
  type TimelineNodeSeq,
  type TimelineViewHandle,
} from "../../frontend/src/features/timeline-view";
import { timelineI18n, type TestLocale } from "../../frontend/src/features/timeline-view/test-support/i18n";
import { galleryNodes, hexId, longSessionMessages } from "./conversation";
import "./page.css";

const params = new URLSearchParams(location.search);
const locale = (params.get("lang") === "zh-CN" ? "zh-CN" : "en-US") as TestLocale;
document.documentElement.lang = locale;
if (params.get("theme") === "dark") document.documentElement.classList.add("dark");
document.body.className = "bg-zinc-100 text-zinc-900 dark:bg-zinc-950 dark:text-zinc-100";
const i18n = timelineI18n(locale);
const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options);

function Workspace({ nodes, sessionId }: { nodes: TimelineNodeSeq; sessionId: string }) {
  const ref = useRef<TimelineViewHandle>(null);
  const [followTail, setFollowTail] = useState(true);
  return (
    <div className="mx-auto flex h-screen max-w-5xl flex-col">
      <div className="relative flex min-h-0 flex-1 flex-col">
        <TimelineView
          ref={ref}
          nodes={nodes}
          sessionId={sessionId}
          hasEarlier={false}
          loadingEarlier={false}
          deletableNodeId={null}
          onOpenFile={(path) => console.info("open", path)}
          onDownloadFile={(path) => console.info("download", path)}
          followTail={followTail}
          onFollowTailChange={setFollowTail}
        />
        {!followTail && (
          <div className="absolute inset-x-0 bottom-3 flex justify-center">
            <ScrollToLatestButton onClick={() => ref.current?.scrollToLatest()} />
          </div>
        )}
      </div>
    </div>
  );
}

// Stands in for the server's reference lookup.
const resolveGalleryReferences = async (refs: string[]) =>
  refs.map((ref) => ({ fileId: ref.slice("#{file:".length, -1), name: "finance-contacts.csv" }));

function Gallery() {
  const [nodes] = useState(() => galleryNodes(t));
  const last = nodes.at(nodes.length - 1);
  const deletable = [...nodes].reverse().find((node) => node.kind === "user_message");
  useEffect(() => {
    document.body.dataset.ready = "true";
  }, []);
  return (
    <div className="mx-auto flex h-screen max-w-5xl flex-col">
      <TimelineView
        nodes={nodes}
        sessionId="5e55"
        hasEarlier
        loadingEarlier={params.get("loading") === "1"}
        deletableNodeId={deletable?.id ?? null}
        onDeleteMessage={() => undefined}
        onOpenFile={() => undefined}
        onDownloadFile={() => undefined}
        resolveFileReferences={resolveGalleryReferences}
      />
      <span hidden data-last={last?.id} />
    </div>
  );
}

/* ------------------------------------------------------------------ bench */

interface BenchState {
  nodes: TimelineNodeSeq;
  sessionId: string;
}
let setBenchState: (state: BenchState) => void = () => undefined;

function BenchApp() {
  const [state, setState] = useState<BenchState>({ nodes: [], sessionId: "none" });
  setBenchState = setState;
  return <Workspace nodes={state.nodes} sessionId={state.sessionId} />;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
};
const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] ?? 0;
};

let history: HistoryTimeline | null = null;
let sessionId = "";

async function open(count: number) {
  sessionId = `5e55${count.toString(16)}`;
  const messages = longSessionMessages(count);
  const m0 = performance.now();
  history = createHistoryTimeline(messages, t);
  const nodes = visibleNodes(history.nodes, true, sessionId, false, t);
  const modelMs = performance.now() - m0;
  const newest = nodes.at(nodes.length - 1)!.id;
  const t0 = performance.now();
  flushSync(() => setBenchState({ nodes, sessionId }));
  await nextFrame();
  const firstPaintMs = performance.now() - t0;
  const drawnNewest = [...document.querySelectorAll<HTMLElement>("[data-node-id]")].some((el) => el.dataset.nodeId === newest);
  return { messages: count, nodes: nodes.length, modelMs, firstPaintMs, nodeViews: document.querySelectorAll("[data-slot=timeline-node]").length, drawnNewest };
}

/** Scrolls to the top step by step: how many window moves and how long each takes. */
async function pageUp(steps: number) {
  const scroller = document.querySelector<HTMLElement>("[data-slot=timeline-scroll]")!;
  const times: number[] = [];
  for (let i = 0; i < steps; i += 1) {
    const t0 = performance.now();
    scroller.dispatchEvent(new WheelEvent("wheel", { deltaY: -120, bubbles: true }));
    scroller.scrollTop = 0;
    await nextFrame();
    times.push(performance.now() - t0);
  }
  const firstDrawn = document.querySelector<HTMLElement>("[data-slot=timeline-node]")?.dataset.nodeId;
  return { steps, medianMs: median(times), maxMs: Math.max(...times), nodeViews: document.querySelectorAll("[data-slot=timeline-node]").length, firstDrawn };
}

async function stream(chunks: number, perSecond: number) {
  if (!history) throw new Error("open a session first");
  const base = history;
  const gc = (globalThis as { gc?: () => void }).gc;
  gc?.();
  await nextFrame();
  const heapBefore = (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0;
  // Long tasks of the stream itself (the forced collections above and below stay outside).
  const longTasks: number[] = [];
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longTasks.push(entry.duration);
  });
  observer.observe({ type: "longtask", buffered: false });
  const messageId = hexId(0xfffff0);
  let runtime: readonly TimelineNode[] = [];
  const perChunk: number[] = [];
  const modelTimes: number[] = [];
  const words = "The corrected rows are listed below with their sources and the reason each was out of range. ".split(" ");
  let text = "";
  const interval = 1000 / perSecond;
  const start = performance.now();
  for (let i = 0; i < chunks; i += 1) {
    const due = start + i * interval;
    // Each chunk arrives as its own event, also when the page has fallen behind.
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, due - performance.now())));
    text += (i % 40 === 39 ? "\n" : "") + words[i % words.length] + " ";
    const t0 = performance.now();
    runtime = upsertRuntimeAssistantTurn(runtime, sessionId, { messageId, text, reasoningContent: "" }, t);
    const nodes = visibleNodes(mergeLiveNodes(base, runtime), true, sessionId, true, t);
    modelTimes.push(performance.now() - t0);
    flushSync(() => setBenchState({ nodes, sessionId }));
    perChunk.push(performance.now() - t0);
  }
  await nextFrame();
  observer.disconnect();
  gc?.();
  await nextFrame();
  const heapAfter = (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0;
  const shown = document.querySelector(`[data-node-id="assistant:${messageId}"]`)?.textContent?.length ?? 0;
  return {
    chunks,
    perSecond,
    seconds: (performance.now() - start) / 1000,
    medianMs: median(perChunk),
    modelMedianMs: median(modelTimes),
    p95Ms: percentile(perChunk, 0.95),
    maxMs: Math.max(...perChunk),
    longTasksOver50: longTasks.filter((d) => d > 50).length,
    longestTaskMs: Math.max(0, ...longTasks),
    heapGrowthMB: (heapAfter - heapBefore) / (1024 * 1024),
    finalTextChars: text.length,
    shownChars: shown,
    nodeViews: document.querySelectorAll("[data-slot=timeline-node]").length,
  };
}

Object.assign(window, { timelineBench: { open, pageUp, stream } });

const mode = params.get("mode") ?? "gallery";
createRoot(document.getElementById("root")!).render(
  mode === "bench" ? (
    <I18nextProvider i18n={i18n}>
      <BenchApp />
    </I18nextProvider>
  ) : (
    <StrictMode>
      <I18nextProvider i18n={i18n}>
        <Gallery />
      </I18nextProvider>
    </StrictMode>
  ),
);
