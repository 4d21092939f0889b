// The markdown code of answers is its own chunk: a session without finished answers never loads it.
import { useEffect, useMemo, useState } from "react";
import type { TimelineNode } from "@/features/sessions";
import type { TimelineNodeSeq } from "./timeline-view-api";

type MarkdownModule = typeof import("./markdown-segment");

let loaded: MarkdownModule | null = null;
let loading: Promise<MarkdownModule> | null = null;

/** Fetches the markdown code once; a failed fetch is tried again by the next call. */
export function loadMarkdown(): Promise<MarkdownModule> {
  loading ??= import("./markdown-segment").then(
    (module) => (loaded = module),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

export type MarkdownState =
  { status: "ready"; module: MarkdownModule } | { status: "loading" | "idle" | "failed"; module: null };

/**
 * The markdown code once it has arrived. While `needed`, it is fetched and the component draws
 * again when it is here ("failed" when it could not be fetched: the caller shows plain text).
 */
export function useMarkdown(needed: boolean): MarkdownState {
  const [failed, setFailed] = useState(false);
  const [, setArrived] = useState<MarkdownModule | null>(null);
  const want = needed && !loaded && !failed;
  useEffect(() => {
    if (!want) return;
    let live = true;
    loadMarkdown().then(
      (module) => live && setArrived(module),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [want]);
  if (loaded) return { status: "ready", module: loaded };
  if (failed) return { status: "failed", module: null };
  return { status: needed ? "loading" : "idle", module: null };
}

/** A finished answer: drawn with the markdown code (a streaming one is drawn as plain text). */
function drawnAsMarkdown(node: TimelineNode): boolean {
  if (node.kind !== "assistant_turn") return false;
  if (node.runtimeStatus === "pending" || node.runtimeStatus === "streaming") return false;
  return node.blocks.some((block) => block.kind === "final_message");
}

/**
 * For a view about to draw `nodes` (`key`: what it shows, e.g. the session): false while the
 * markdown code of their finished answers is still on its way, so the view keeps its placeholder
 * instead of drawing answers that change shape a moment later. Once the view has drawn for `key`
 * it is not held again (answers arriving later show as plain text until the code is here). The
 * code is fetched as soon as there is anything to draw.
 */
export function useMarkdownReadyFor(nodes: TimelineNodeSeq, key: string): boolean {
  const [drawnFor, setDrawnFor] = useState<string | null>(null);
  const needed = useMemo(() => {
    if (loaded) return false;
    for (let i = nodes.length - 1; i >= 0; i -= 1) {
      const node = nodes.at(i);
      if (node && drawnAsMarkdown(node)) return true;
    }
    return false;
  }, [nodes]);
  const { status } = useMarkdown(nodes.length > 0);
  const ready = !needed || status !== "loading" || drawnFor === key;
  if (ready && nodes.length > 0 && drawnFor !== key) setDrawnFor(key);
  return ready;
}
