// The node marked as running: the last answer still streaming or the last tool
// call not yet settled, whichever comes later.
import type { TimelineNode } from "@/features/sessions";
import type { TimelineNodeSeq } from "./timeline-view-api";

export function isNodeRunning(node: TimelineNode): boolean {
  if (node.kind === "assistant_turn") return node.runtimeStatus === "pending" || node.runtimeStatus === "streaming";
  if (node.kind === "tool_message") return node.status !== "done" && node.status !== "error";
  return false;
}

export function runningNodeId(nodes: TimelineNodeSeq): string | null {
  for (let i = nodes.length - 1; i >= 0; i -= 1) {
    const node = nodes.at(i);
    if (node && isNodeRunning(node)) return node.id;
  }
  return null;
}
