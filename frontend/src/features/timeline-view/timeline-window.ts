// Which stretch of a long timeline is drawn. The window holds at most `size`
// nodes and normally ends at the last node (it follows the tail); scrolling
// into an edge zone moves it by `step` nodes, pinning its end to a node id so
// that nodes added before it (earlier pages) do not shift what is drawn.
import type { TimelineNodeSeq } from "./timeline-view-api";

export const TIMELINE_WINDOW = {
  /** Most nodes drawn at once. */
  size: 40,
  /** Nodes the window moves by. */
  step: 20,
  /** Distance from the top or bottom of the scroll area that moves the window. */
  edgeZonePx: 96,
  /** Distance from the bottom within which the view follows new content. */
  followTailPx: 48,
} as const;

/** `endId` null: the window ends at the last node. `endHint`: where the end node was last found. */
export interface WindowState {
  readonly endId: string | null;
  readonly endHint: number;
}

export const TAIL_WINDOW: WindowState = { endId: null, endHint: -1 };

export interface WindowRange {
  /** First drawn index. */
  start: number;
  /** One past the last drawn index. */
  end: number;
  /** Whether the window ends at the last node. */
  atTail: boolean;
}

function indexOfNode(nodes: TimelineNodeSeq, id: string, hint: number): number {
  if (hint >= 0 && hint < nodes.length && nodes.at(hint)?.id === id) return hint;
  // Earlier pages shift positions forward; look near the hint first, then everywhere.
  for (let i = nodes.length - 1; i >= 0; i -= 1) if (nodes.at(i)?.id === id) return i;
  return -1;
}

export function windowRange(nodes: TimelineNodeSeq, state: WindowState): WindowRange {
  let end = nodes.length;
  if (state.endId !== null) {
    const at = indexOfNode(nodes, state.endId, state.endHint);
    // A pinned node that is gone (hidden, replaced) lets the window follow the tail again.
    if (at >= 0) end = at + 1;
  }
  return { start: Math.max(0, end - TIMELINE_WINDOW.size), end, atTail: end === nodes.length };
}

function pinnedAt(nodes: TimelineNodeSeq, end: number): WindowState {
  if (end >= nodes.length) return TAIL_WINDOW;
  return { endId: nodes.at(end - 1)!.id, endHint: end - 1 };
}

/** The window moved towards earlier nodes, or null when it already starts at the first node. */
export function moveWindowUp(nodes: TimelineNodeSeq, range: WindowRange): WindowState | null {
  if (range.start === 0) return null;
  const end = Math.max(Math.min(TIMELINE_WINDOW.size, nodes.length), range.end - TIMELINE_WINDOW.step);
  return pinnedAt(nodes, end);
}

/** The window moved towards later nodes, or null when it already ends at the last node. */
export function moveWindowDown(nodes: TimelineNodeSeq, range: WindowRange): WindowState | null {
  if (range.end >= nodes.length) return null;
  return pinnedAt(nodes, range.end + TIMELINE_WINDOW.step);
}
