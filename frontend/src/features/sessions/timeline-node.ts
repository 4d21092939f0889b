// Timeline nodes: what the timeline view draws for stored messages and live events.
import type { ObservationRecord, SessionMessage, UsageRecord } from "./session-message";
import type { PreviewPath } from "./session-preview-path";

export type Translate = (key: string, options?: Record<string, unknown>) => string;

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
  id: string;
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
  id: string;
  title: string;
  body: string;
  status: "done" | "streaming";
  defaultCollapsed: boolean;
}

export interface FinalMessageBlock {
  kind: "final_message";
  id: string;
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
