// Timeline nodes for tests and the screenshot page, built the way the sessions model builds them.
import type {
  AssistantTurnNode,
  ContentPart,
  ObservationRecord,
  SessionMessage,
  ToolMessageNode,
  UsageRecord,
  UserMessageNode,
} from "@/features/sessions";
import { timelineNodeId } from "@/features/sessions";
import { messageIdSchema, sessionIdSchema } from "@orvane/business/validation/ids";

export function message(id: string, role: string, text: string, extra: Partial<SessionMessage> = {}): SessionMessage {
  return {
    id: messageIdSchema.parse(id),
    session_id: sessionIdSchema.parse("a1"),
    role,
    name: "",
    content: { parts: text ? [{ type: "text", text }] : [], text },
    tool_input_preview: "",
    usage: null,
    reasoning_content: "",
    tool_call_id: "",
    created_at: 1_765_000_000_000,
    ...extra,
  };
}

export function userNode(id: string, body: string, parts?: ContentPart[]): UserMessageNode {
  const raw = message(id, "user", body);
  if (parts) raw.content = { parts, text: body };
  return {
    kind: "user_message",
    id: timelineNodeId(`user:${id}`),
    body,
    label: "You",
    metaLabel: "Message · 2025-12-06 05:46:40",
    rawMessage: raw,
    source: "history",
  };
}

export function answerNode(
  id: string,
  body: string,
  options: { reasoning?: string; streaming?: boolean; usage?: UsageRecord } = {},
): AssistantTurnNode {
  const turnId = timelineNodeId(`assistant:${id}`);
  const blocks: AssistantTurnNode["blocks"] = [];
  if (options.reasoning !== undefined) {
    blocks.push({
      kind: "thinking",
      id: timelineNodeId(`${turnId}:thinking`),
      title: "Thinking",
      body: options.reasoning,
      status: options.streaming && !body ? "streaming" : "done",
      defaultCollapsed: !options.streaming,
    });
  }
  if (body) blocks.push({ kind: "final_message", id: timelineNodeId(`${turnId}:final`), body });
  return {
    kind: "assistant_turn",
    id: turnId,
    label: "Orvane",
    blocks,
    metaLabel: "Message · 2025-12-06 05:46:41",
    rawMessage: message(id, "assistant", body, { usage: options.usage ?? null }),
    source: options.streaming ? "runtime" : "history",
    ...(options.streaming ? { runtimeStatus: "streaming" as const } : {}),
  };
}

export function observation(fields: Partial<ObservationRecord>): ObservationRecord {
  return {
    observation_kind: "",
    status: "",
    summary: "",
    source_id: "",
    source_kind: "",
    raw_ref: "",
    replay_text: "",
    citation: [],
    evidence: [],
    ui_payload: {},
    ...fields,
  };
}

export function toolNode(id: string, fields: Partial<ToolMessageNode> = {}): ToolMessageNode {
  return {
    kind: "tool_message",
    id: timelineNodeId(`tool:${id}`),
    status: "done",
    inputPreview: "",
    outputPreview: "",
    errorMessage: "",
    internalToolId: "shell_exec",
    modelUsage: null,
    previewPaths: [],
    defaultCollapsed: false,
    placeholder: false,
    metaLabel: "tool · 2025-12-06 05:46:42",
    rawMessage: message(id, "tool", fields.outputPreview ?? ""),
    source: "history",
    ...fields,
  };
}

export const usage = (fields: Partial<UsageRecord> = {}): UsageRecord => ({
  prompt_tokens: 0,
  completion_tokens: 0,
  total_tokens: 0,
  cached_prompt_tokens: 0,
  tool_call_count: 0,
  details: {},
  ...fields,
});

/** Hexadecimal message id of position i (ids grow with position). */
export const hexId = (i: number) => (0x1000 + i).toString(16);
