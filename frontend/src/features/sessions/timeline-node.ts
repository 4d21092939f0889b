// Timeline nodes: what the timeline view draws for stored messages and live events.
import type { ObservationRecord, SessionMessage, UsageRecord } from "./session-message";
import type { PreviewPath } from "./session-preview-path";

export type Translate = (key: string, options?: Record<string, unknown>) => string;

declare const timelineNodeIdBrand: unique symbol;
/**
 * The id of a timeline node or of a block inside one: a key for the view and for hiding a node.
 * The node builders make it; nothing reads a message id or a kind back out of it.
 */
export type TimelineNodeId = string & { readonly [timelineNodeIdBrand]: true };

/** Names a node or block; called only where nodes are built. */
export function timelineNodeId(text: string): TimelineNodeId {
  return text as TimelineNodeId;
}

export type ToolStatus = "pending" | "running" | "waiting_approval" | "waiting_pending" | "done" | "error";
export const TOOL_STATUSES: readonly ToolStatus[] = [
  "pending",
  "running",
  "waiting_approval",
  "waiting_pending",
  "done",
  "error",
];

interface NodeBase {
  id: TimelineNodeId;
  metaLabel: string;
  rawMessage: SessionMessage;
  source: "history" | "runtime";
}

export interface UserMessageNode extends NodeBase {
  kind: "user_message";
  body: string;
  label: string;
}

export interface ThinkingBlock {
  kind: "thinking";
  id: TimelineNodeId;
  title: string;
  body: string;
  status: "done" | "streaming";
  defaultCollapsed: boolean;
}

export interface FinalMessageBlock {
  kind: "final_message";
  id: TimelineNodeId;
  body: string;
}

export type AssistantBlock = ThinkingBlock | FinalMessageBlock;

export interface AssistantTurnNode extends NodeBase {
  kind: "assistant_turn";
  blocks: AssistantBlock[];
  label: string;
  runtimeStatus?: "pending" | "streaming";
}

export interface ToolMessageNode extends NodeBase {
  kind: "tool_message";
  status: ToolStatus;
  inputPreview: string;
  outputPreview: string;
  errorMessage: string;
  internalToolId: string;
  modelUsage: UsageRecord | null;
  observation?: ObservationRecord;
  previewPaths: PreviewPath[];
  defaultCollapsed: boolean;
  placeholder: false;
  attentionVersion?: string;
}

export type TimelineNode = UserMessageNode | AssistantTurnNode | ToolMessageNode;

/** The id that orders a node in its list. */
export function nodeOrderId(node: TimelineNode): string {
  return node.rawMessage.id;
}
