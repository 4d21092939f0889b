// The channel socket's frames: the envelope, the payload of every inbound type
// and the event each becomes. Frames that fail their shape are dropped.
import { z } from "zod";
import {
  observationRecordSchema,
  sessionMessageListSchema,
  usageRecordSchema,
  type ObservationRecord,
  type SessionMessage,
  type UsageRecord,
} from "./session-message";
import { TOOL_STATUSES, type ToolStatus } from "./timeline-node";
import {
  messageIdSchema,
  messageIdText,
  sessionIdSchema,
  sessionIdText,
  type MessageId,
  type SessionId,
} from "@orvane/business/validation/ids";
import { absentIfNull, bool, jsonObject, optionalInt, str, stringList } from "./wire-fields";

export const PROTOCOL_VERSION = 1;
export const AUTH_FAILED_CODE = "AUTH_FAILED";

export const NOTICE_CODES = [
  "task_semantic_understanding",
  "task_terms_extracting",
  "task_capabilities_discovering",
  "task_orchestrating",
  "task_environment_applying",
  "context_preparing",
  "context_compressing",
  "model_processing",
  "model_tool_calls_ready",
  "tool_started",
  "tool_completed",
  "model_retry_scheduled",
  "empty_response_continuing",
  "plan_continuing",
  "final_response_ready",
  "session_target_switched",
  "session_command_completed",
  "interrupt_requested",
] as const;
export type NoticeCode = (typeof NOTICE_CODES)[number];

const envelopeSchema = z.object({
  type: z.string(),
  v: z.unknown().optional(),
  msg_id: z
    .unknown()
    .optional()
    .transform((v) => (typeof v === "string" ? v : "")),
  ts: z
    .unknown()
    .optional()
    .transform((v) => (typeof v === "number" && Number.isFinite(v) ? v : 0)),
  payload: z.unknown().optional(),
});
export type ChannelEnvelope = z.infer<typeof envelopeSchema>;

const noticeDataSchema = z.object({
  command_kind: absentIfNull(z.string()),
  command_outcome: absentIfNull(z.string()),
  max_context_tokens: optionalInt(),
  model_name: absentIfNull(z.string()),
  prompt_tokens: optionalInt(),
  retry_after_seconds: optionalInt(),
  retry_attempt: optionalInt(),
  tool_call_count: optionalInt(),
  tool_name: absentIfNull(z.string()),
});
export type NoticeData = Partial<{
  [K in keyof z.output<typeof noticeDataSchema>]: NonNullable<z.output<typeof noticeDataSchema>[K]>;
}>;

function withoutAbsentKeys(data: z.output<typeof noticeDataSchema>): NoticeData {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(data)) if (value !== undefined) out[key] = value;
  return out as NoticeData;
}

const guidanceItemSchema = z.object({ client_message_id: str(), id: str(), text: str() });
export type GuidanceItem = z.infer<typeof guidanceItemSchema>;

const optionSchema = z.object({ label: str(), value: str(), description: str() });
const listOf = <T extends z.ZodTypeAny>(item: T) =>
  z.preprocess(
    (v) => v ?? undefined,
    z.array(item).default(() => []),
  );

export const pendingRequestSchema = z.object({
  kind: z.enum(["approval", "confirm", "select", "multiselect", "supplement", "form"]),
  session_id: sessionIdSchema,
  summary: str(),
  detail: str(),
  confirm_label: str(),
  cancel_label: str(),
  options: listOf(optionSchema),
  fields: listOf(
    z.object({
      key: str(),
      label: str(),
      description: str(),
      placeholder: str(),
      value: str(),
      type: z.enum(["text", "textarea", "select", "file", "files"]),
      required: bool(),
      searchable: bool(),
      options: listOf(optionSchema),
    }),
  ),
  payload: jsonObject(),
  approval_ref: absentIfNull(z.string()),
});
export type PendingRequest = z.infer<typeof pendingRequestSchema>;

export const approvalRequestSchema = z.object({
  approval_id: z.string(),
  approval_ref: str(),
  constraints: z.object({
    domain_allow: stringList(),
    resources: stringList(),
    time_limit_sec: z.preprocess((v) => v ?? undefined, z.number().default(0)),
  }),
  intent: str(),
  preview: z
    .preprocess(
      (v) => v ?? undefined,
      z.object({
        body_summary: str(),
        command: str(),
        detail: str(),
        recipient: str(),
        structure: str(),
        subject: str(),
        working_dir: str(),
      }),
    )
    .default(() => ({
      body_summary: "",
      command: "",
      detail: "",
      recipient: "",
      structure: "",
      subject: "",
      working_dir: "",
    })),
  requestor_session_id: sessionIdText(),
  risk: str("medium"),
  session_id: sessionIdSchema,
  task_id: str(),
  tool: str(),
});
export type ApprovalRequest = z.infer<typeof approvalRequestSchema>;

const streamChunkSchema = z.object({
  message_id: z.string().min(1).pipe(messageIdSchema),
  reasoning_content: str(),
  session_id: sessionIdSchema,
  text: str(),
});
export type StreamChunkPayload = z.infer<typeof streamChunkSchema>;

const toolCallSchema = z.object({
  error_message: str(),
  input_preview: str(),
  output_preview: str(),
  tool_call_id: str(),
  tool_name: str(),
  message_id: messageIdSchema,
  model_usage: z.preprocess((v) => v ?? null, usageRecordSchema.nullable()),
  observation: absentIfNull(observationRecordSchema),
  refresh_plan_state: bool(),
  refresh_session_list: bool(),
  session_id: sessionIdSchema,
  status: z.enum(TOOL_STATUSES as [ToolStatus, ...ToolStatus[]]),
});

export interface ChatToolCallEvent {
  type: "chat_tool_call";
  errorMessage: string;
  inputPreview: string;
  messageId: MessageId;
  modelUsage: UsageRecord | null;
  observation?: ObservationRecord;
  outputPreview: string;
  refreshPlanState: boolean;
  refreshSessionList: boolean;
  sessionId: SessionId;
  status: ToolStatus;
  toolCallId: string;
  toolName: string;
}

export type ChannelEvent =
  | { type: "connected"; channelId: string; connectionId: string }
  | { type: "connection_state"; state: "reconnecting" }
  | { type: "chat_notice"; code: NoticeCode; data: NoticeData; sessionId: SessionId }
  | {
      type: "chat_runtime";
      assistantMessageId: MessageId;
      refreshPlanState: boolean;
      sessionId: SessionId;
      status: string;
    }
  | { type: "session_runtime"; lastRoundStatus: string; sessionId: SessionId; status: string }
  | { type: "chat_guidance"; items: GuidanceItem[]; sessionId: SessionId }
  | { type: "pending_request"; request: PendingRequest | null; sessionId: SessionId }
  | { type: "chat_stream_chunk"; payload: StreamChunkPayload }
  | { type: "session_sync_message"; hasMore: boolean; messages: SessionMessage[]; sessionId: SessionId }
  | { type: "session_sync_end"; lastMessageId: MessageId; sessionId: SessionId }
  | ChatToolCallEvent
  | { type: "approval_request"; request: ApprovalRequest; sessionId: SessionId }
  | { type: "error"; code: string; message: string; sessionId: SessionId };

export type ChannelEventType = ChannelEvent["type"];

const errorPayloadSchema = z.object({ code: str(), message: str(), session_id: sessionIdText() });

interface InboundEntry {
  schema: z.ZodTypeAny;
  toEvent: (payload: unknown) => ChannelEvent;
}

function entry<S extends z.ZodTypeAny>(schema: S, toEvent: (payload: z.output<S>) => ChannelEvent): InboundEntry {
  return { schema, toEvent: toEvent as (payload: unknown) => ChannelEvent };
}

// Each inbound type: its payload shape and the event it becomes.
const inbound: Record<string, InboundEntry> = {
  "chat.notice": entry(
    z.object({
      code: z.enum(NOTICE_CODES),
      data: z.preprocess((v) => v ?? {}, noticeDataSchema).transform(withoutAbsentKeys),
      session_id: sessionIdSchema,
    }),
    (p): ChannelEvent => ({ type: "chat_notice", code: p.code, data: p.data, sessionId: p.session_id }),
  ),
  "chat.runtime": entry(
    z.object({
      assistant_message_id: messageIdText(),
      refresh_plan_state: bool(),
      session_id: sessionIdSchema,
      status: z.string(),
    }),
    (p): ChannelEvent => ({
      type: "chat_runtime",
      assistantMessageId: p.assistant_message_id,
      refreshPlanState: p.refresh_plan_state,
      sessionId: p.session_id,
      status: p.status,
    }),
  ),
  "session.runtime": entry(
    z.object({ last_round_status: str(), session_id: sessionIdSchema, status: z.string() }),
    (p): ChannelEvent => ({
      type: "session_runtime",
      lastRoundStatus: p.last_round_status,
      sessionId: p.session_id,
      status: p.status,
    }),
  ),
  "chat.guidance": entry(
    z.object({ items: listOf(guidanceItemSchema), session_id: sessionIdSchema }),
    (p): ChannelEvent => ({ type: "chat_guidance", items: p.items, sessionId: p.session_id }),
  ),
  "pending.request": entry(
    z.object({
      request: z.preprocess((v) => v ?? null, pendingRequestSchema.nullable()),
      session_id: sessionIdSchema,
    }),
    (p): ChannelEvent => ({ type: "pending_request", request: p.request, sessionId: p.session_id }),
  ),
  "chat.stream_chunk": entry(streamChunkSchema, (p): ChannelEvent => ({ type: "chat_stream_chunk", payload: p })),
  "session.sync_message": entry(
    z.object({ has_more: bool(), messages: sessionMessageListSchema, session_id: sessionIdSchema }),
    (p): ChannelEvent => ({
      type: "session_sync_message",
      hasMore: p.has_more,
      messages: p.messages,
      sessionId: p.session_id,
    }),
  ),
  "session.sync_end": entry(
    z.object({ last_message_id: messageIdText(), session_id: sessionIdSchema }),
    (p): ChannelEvent => ({
      type: "session_sync_end",
      lastMessageId: p.last_message_id,
      sessionId: p.session_id,
    }),
  ),
  "chat.tool_call": entry(toolCallSchema, (p): ChannelEvent => {
    const event: ChatToolCallEvent = {
      type: "chat_tool_call",
      errorMessage: p.error_message,
      inputPreview: p.input_preview,
      messageId: p.message_id,
      modelUsage: p.model_usage,
      outputPreview: p.output_preview,
      refreshPlanState: p.refresh_plan_state,
      refreshSessionList: p.refresh_session_list,
      sessionId: p.session_id,
      status: p.status,
      toolCallId: p.tool_call_id,
      toolName: p.tool_name,
    };
    if (p.observation) event.observation = p.observation;
    return event;
  }),
  "approval.request": entry(approvalRequestSchema, (p): ChannelEvent => ({
    type: "approval_request",
    request: p,
    sessionId: p.session_id,
  })),
  error: entry(errorPayloadSchema, (p): ChannelEvent => ({
    type: "error",
    code: p.code,
    message: p.message,
    sessionId: p.session_id,
  })),
};

// Checked by tag: a buffer made in another realm fails `instanceof ArrayBuffer`.
function isArrayBuffer(data: unknown): data is ArrayBuffer {
  return Object.prototype.toString.call(data) === "[object ArrayBuffer]";
}

/** Decodes frame data (text, bytes or already-read blob text) into an envelope; null when it is not one. */
export function decodeEnvelope(data: unknown): ChannelEnvelope | null {
  let text: string;
  if (typeof data === "string") text = data;
  else if (isArrayBuffer(data)) text = new TextDecoder().decode(data);
  else if (ArrayBuffer.isView(data)) text = new TextDecoder().decode(data);
  else return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) return null;
  const envelope = envelopeSchema.safeParse(parsed);
  return envelope.success ? envelope.data : null;
}

/** The event an envelope becomes; null for unknown types and payloads that fail their shape. */
export function envelopeToEvent(envelope: ChannelEnvelope): ChannelEvent | null {
  if (!Object.hasOwn(inbound, envelope.type)) return null;
  const known = inbound[envelope.type];
  const parsed = known.schema.safeParse(envelope.payload);
  return parsed.success ? known.toEvent(parsed.data) : null;
}

/** The acknowledgement's ids; an invalid payload still acknowledges, with empty ids. */
export function readAuthAck(payload: unknown): { channelId: string; connectionId: string } {
  const parsed = z.object({ channel_id: str(), connection_id: str() }).safeParse(payload);
  return parsed.success
    ? { channelId: parsed.data.channel_id, connectionId: parsed.data.connection_id }
    : { channelId: "", connectionId: "" };
}

/** An `error` payload read leniently (for the handshake). */
export function readErrorPayload(payload: unknown): { code: string; message: string; sessionId: SessionId } | null {
  const parsed = errorPayloadSchema.safeParse(payload);
  return parsed.success
    ? { code: parsed.data.code, message: parsed.data.message, sessionId: parsed.data.session_id }
    : null;
}

/** One outbound frame as JSON text. */
export function encodeFrame(type: string, msgId: string, payload: Record<string, unknown>, now = Date.now()): string {
  return JSON.stringify({ msg_id: msgId, payload, ts: now, type, v: PROTOCOL_VERSION });
}
