// The scroll container of a session's timeline: draws a window of nodes, moves
// the window when the user scrolls into an edge zone, pages in earlier history
// at the top, and follows new content at the bottom while asked to.
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ForwardedRef,
} from "react";
import { Loader2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { cn } from "@orvane/business/ui/cn";
import { NodeView, type NodeActions } from "./node-view";
import { runningNodeId } from "./running-node";
import type { TimelineViewHandle, TimelineViewProps } from "./timeline-view-api";
import {
  moveWindowDown,
  moveWindowUp,
  TAIL_WINDOW,
  TIMELINE_WINDOW,
  windowRange,
  type WindowRange,
  type WindowState,
} from "./timeline-window";

export const TimelineView = forwardRef<TimelineViewHandle, TimelineViewProps>(function TimelineView(props, ref) {
  // Another session starts a fresh view.
  return <TimelineScroller key={props.sessionId} {...props} handleRef={ref} />;
});

/** A node kept at the same place on screen across a change of what is drawn. */
interface Anchor {
  id: string | null;
  top: number;
  scrollHeight: number;
  /** Dropped after the next drawing (window moves); kept while an earlier page loads. */
  once: boolean;
}

function TimelineScroller({
  nodes,
  hasEarlier,
  loadingEarlier,
  onLoadEarlier,
  deletableNodeId = null,
  onDeleteMessage,
  onOpenFile,
  onDownloadFile,
  loadStoredFile,
  onOpenStoredFile,
  resolveFileReferences,
  followTail: followTailProp,
  onFollowTailChange,
  className,
  handleRef,
}: TimelineViewProps & { handleRef: ForwardedRef<TimelineViewHandle> }) {
  const { t } = useTranslation();
  const scrollRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const [windowState, setWindowState] = useState<WindowState>(TAIL_WINDOW);
  const [ownFollowTail, setOwnFollowTail] = useState(true);
  const followTail = followTailProp ?? ownFollowTail;
  const range = windowRange(nodes, windowState);

  // Latest values for the event handlers, which are bound once.
  const live = useRef({ nodes, range, followTail, hasEarlier, loadingEarlier, onLoadEarlier, onFollowTailChange });
  live.current = { nodes, range, followTail, hasEarlier, loadingEarlier, onLoadEarlier, onFollowTailChange };
  const anchor = useRef<Anchor | null>(null);
  const expectedScrollTop = useRef<number | null>(null);
  const lastScrollTop = useRef(0);
  const earlierRequest = useRef(false);

  const setFollowTail = useCallback((follow: boolean) => {
    if (live.current.followTail === follow) return;
    live.current.followTail = follow;
    setOwnFollowTail(follow);
    live.current.onFollowTailChange?.(follow);
  }, []);

  const scrollTo = useCallback((top: number) => {
    const el = scrollRef.current;
    if (!el) return;
    const max = Math.max(0, el.scrollHeight - el.clientHeight);
    const next = Math.max(0, Math.min(max, top));
    if (Math.abs(el.scrollTop - next) < 1) return;
    expectedScrollTop.current = next;
    el.scrollTop = next;
    lastScrollTop.current = next;
  }, []);

  const scrollToBottom = useCallback(() => {
    const el = scrollRef.current;
    if (el) scrollTo(el.scrollHeight);
  }, [scrollTo]);

  const measureAnchor = useCallback((id: string | null, once: boolean): Anchor | null => {
    const el = scrollRef.current;
    if (!el) return null;
    const target = id ? findNodeElement(el, id) : null;
    const top = target ? target.getBoundingClientRect().top - el.getBoundingClientRect().top : 0;
    return { id: target ? id : null, top, scrollHeight: el.scrollHeight, once };
  }, []);

  const moveWindow = useCallback(
    (next: WindowState, edgeId: string | null) => {
      anchor.current = measureAnchor(edgeId, true);
      setWindowState(next);
    },
    [measureAnchor],
  );

  const reachTop = useCallback(() => {
    const { nodes: list, range: current } = live.current;
    const next = moveWindowUp(list, current);
    if (next) {
      moveWindow(next, list.at(current.start)?.id ?? null);
      return;
    }
    const { hasEarlier: more, loadingEarlier: loading, onLoadEarlier: load } = live.current;
    if (!more || loading || !load || earlierRequest.current) return;
    earlierRequest.current = true;
    const wasAtTail = current.atTail;
    anchor.current = measureAnchor(list.at(current.start)?.id ?? null, false);
    const settle = (count: number) => {
      earlierRequest.current = false;
      if (anchor.current) anchor.current.once = true;
      if (count <= 0 && wasAtTail) setWindowState(TAIL_WINDOW);
    };
    let result: Promise<number> | number;
    try {
      result = load();
    } catch {
      settle(0);
      return;
    }
    Promise.resolve(result).then(
      (count) => settle(typeof count === "number" ? count : 0),
      () => settle(0),
    );
  }, [measureAnchor, moveWindow]);

  const reachBottom = useCallback(() => {
    const { nodes: list, range: current } = live.current;
    const next = moveWindowDown(list, current);
    if (next) moveWindow(next, list.at(current.end - 1)?.id ?? null);
  }, [moveWindow]);

  const onScroll = useCallback(() => {
    const el = scrollRef.current;
    if (!el) return;
    const top = el.scrollTop;
    const previous = lastScrollTop.current;
    lastScrollTop.current = top;
    if (expectedScrollTop.current !== null && Math.abs(top - expectedScrollTop.current) < 2) {
      expectedScrollTop.current = null;
      return;
    }
    expectedScrollTop.current = null;
    if (anchor.current && !anchor.current.once) anchor.current = measureAnchor(anchor.current.id, false);
    const fromBottom = el.scrollHeight - top - el.clientHeight;
    if (fromBottom <= TIMELINE_WINDOW.followTailPx && live.current.range.atTail) setFollowTail(true);
    else if (top < previous) setFollowTail(false);
    if (top < previous && top <= TIMELINE_WINDOW.edgeZonePx) reachTop();
    else if (top > previous && fromBottom <= TIMELINE_WINDOW.edgeZonePx) reachBottom();
  }, [measureAnchor, reachBottom, reachTop, setFollowTail]);

  const onWheel = useCallback(
    (event: React.WheelEvent) => {
      const el = scrollRef.current;
      if (!el) return;
      if (event.deltaY < 0) {
        setFollowTail(false);
        if (el.scrollTop <= 0) reachTop();
      } else if (event.deltaY > 0 && el.scrollHeight - el.scrollTop - el.clientHeight <= 1) {
        reachBottom();
      }
    },
    [reachBottom, reachTop, setFollowTail],
  );

  // After each drawing: keep the anchored node in place, or stay at the bottom.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    const held = anchor.current;
    if (el && held) {
      const target = held.id ? findNodeElement(el, held.id) : null;
      const delta = target
        ? target.getBoundingClientRect().top - el.getBoundingClientRect().top - held.top
        : el.scrollHeight - held.scrollHeight;
      if (delta !== 0) scrollTo(el.scrollTop + delta);
      anchor.current = held.once ? null : measureAnchor(held.id, false);
      return;
    }
    if (followTail && range.atTail) scrollToBottom();
  });

  // Content that grows by itself (images, fonts, streamed text) while following the tail.
  useEffect(() => {
    const content = contentRef.current;
    if (!content || typeof ResizeObserver === "undefined") return;
    let frame = 0;
    const observer = new ResizeObserver(() => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (live.current.followTail && live.current.range.atTail && !anchor.current) scrollToBottom();
      });
    });
    observer.observe(content);
    return () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
    };
  }, [scrollToBottom]);

  useImperativeHandle(
    handleRef,
    () => ({
      scrollToLatest() {
        anchor.current = null;
        setWindowState(TAIL_WINDOW);
        setFollowTail(true);
        requestAnimationFrame(scrollToBottom);
      },
      isNearBottom() {
        const el = scrollRef.current;
        return !el || el.scrollHeight - el.scrollTop - el.clientHeight <= TIMELINE_WINDOW.followTailPx;
      },
      scrollElement: () => scrollRef.current,
    }),
    [scrollToBottom, setFollowTail],
  );

  const runningId = useMemo(() => runningNodeId(nodes), [nodes]);
  const actions = useStableActions({
    onDeleteMessage,
    onOpenFile,
    onDownloadFile,
    loadStoredFile,
    onOpenStoredFile,
    resolveFileReferences,
  });

  return (
    <div className={cn("relative flex min-h-0 flex-1 flex-col", className)} data-slot="timeline-view">
      <div
        ref={scrollRef}
        onScroll={onScroll}
        onWheel={onWheel}
        className="min-h-0 flex-1 overflow-y-auto overscroll-contain"
        data-slot="timeline-scroll"
      >
        <div ref={contentRef} className="mx-auto flex w-full max-w-4xl flex-col gap-4 px-4 py-4">
          {drawnNodes(nodes, range).map((node) => (
            <NodeView
              key={node.id}
              node={node}
              running={node.id === runningId}
              deletable={node.id === deletableNodeId}
              actions={actions}
            />
          ))}
        </div>
      </div>
      {loadingEarlier && (
        <div
          role="status"
          data-slot="timeline-loading-earlier"
          className="pointer-events-none absolute inset-x-0 top-2 flex justify-center"
        >
          <span className="inline-flex items-center gap-2 rounded-full border border-zinc-200 bg-white/95 px-3 py-1 text-xs text-zinc-600 shadow-sm dark:border-zinc-700 dark:bg-zinc-900/95 dark:text-zinc-300">
            <Loader2 className="size-3.5 animate-spin" aria-hidden />
            {t("sessions.message.loadingEarlier")}
          </span>
        </div>
      )}
    </div>
  );
}

/**
 * The callbacks as functions that stay the same while the page passes new ones
 * (inline arrows), so that node views and parsed answers are not redrawn: each
 * calls the latest callback. Only adding or removing a callback changes them.
 */
const ACTION_KEYS = [
  "onDeleteMessage",
  "onOpenFile",
  "onDownloadFile",
  "loadStoredFile",
  "onOpenStoredFile",
  "resolveFileReferences",
] as const satisfies readonly (keyof NodeActions)[];

function useStableActions(current: NodeActions): NodeActions {
  const latest = useRef(current);
  latest.current = current;
  const has = ACTION_KEYS.map((key) => (current[key] ? "1" : "0")).join("");
  return useMemo<NodeActions>(() => {
    const present = (key: (typeof ACTION_KEYS)[number]) => has[ACTION_KEYS.indexOf(key)] === "1";
    return {
      onDeleteMessage: present("onDeleteMessage") ? (node) => latest.current.onDeleteMessage?.(node) : undefined,
      onOpenFile: present("onOpenFile") ? (path) => latest.current.onOpenFile?.(path) : undefined,
      onDownloadFile: present("onDownloadFile") ? (path) => latest.current.onDownloadFile?.(path) : undefined,
      loadStoredFile: present("loadStoredFile")
        ? (fileId) => latest.current.loadStoredFile?.(fileId) ?? Promise.reject(new Error("no loader"))
        : undefined,
      onOpenStoredFile: present("onOpenStoredFile") ? (fileId) => latest.current.onOpenStoredFile?.(fileId) : undefined,
      resolveFileReferences: present("resolveFileReferences")
        ? (refs) => latest.current.resolveFileReferences?.(refs) ?? Promise.resolve([])
        : undefined,
    };
  }, [has]);
}

function drawnNodes(nodes: TimelineViewProps["nodes"], range: WindowRange) {
  const out = [];
  for (let i = range.start; i < range.end; i += 1) {
    const node = nodes.at(i);
    if (node) out.push(node);
  }
  return out;
}

function findNodeElement(container: HTMLElement, id: string): HTMLElement | null {
  for (const el of container.querySelectorAll<HTMLElement>("[data-node-id]")) {
    if (el.dataset.nodeId === id) return el;
  }
  return null;
}
