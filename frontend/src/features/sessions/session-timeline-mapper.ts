// Turns session messages and live channel events into timeline nodes, keeps
// node lists ordered by message id, and merges live nodes into the history.
// Node objects are reused whenever their input did not change, so a view
// that compares nodes by identity redraws only what changed.
import { messageIdSchema, type MessageId, type SessionId } from "@orvane/business/validation/ids";
import { ChunkedList } from "./chunked-list";
import {
  compareMessageIdsStrict,
  findMessageIndex,
  lowerBoundById,
  lowerBoundInList,
  mergeMessageList,
  type SessionMessage,
  type UsageRecord,
} from "./session-message";
import { previewPaths } from "./session-preview-path";
import type { ChatToolCallEvent, StreamChunkPayload } from "./channel-protocol";
import {
  nodeOrderId,
  timelineNodeId,
  type AssistantBlock,
  type AssistantTurnNode,
  type TimelineNode,
  type ToolMessageNode,
  type ToolStatus,
  type Translate,
  type UserMessageNode,
} from "./timeline-node";

export * from "./timeline-node";
/** A message list read by position: a plain array or a chunked list. */
type MessageSeq = { readonly length: number; at(index: number): SessionMessage | undefined };

const TOOL_OUTPUT_COLLAPSE_LENGTH = 240;
const ASSISTANT_DEFAULT_LABEL = "Orvane";
const PLAIN_PART_TYPES = new Set(["text", "reasoning", "tool_call", "provider_state"]);

const isBlank = (text: string | undefined) => !text || text.trim() === "";
const roleOf = (message: SessionMessage) => message.role.toLowerCase();
const isBoundary = (message: SessionMessage) => {
  const role = roleOf(message);
  return role === "user" || role === "assistant";
};

function pad(value: number, width = 2): string {
  return String(value).padStart(width, "0");
}

/** Local time as "YYYY-MM-DD HH:mm:ss". */
export function formatMetaTime(ms: number): string {
  const d = new Date(ms);
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(
    d.getMinutes(),
  )}:${pad(d.getSeconds())}`;
}

function withTime(label: string, createdAt: number | undefined): string {
  return typeof createdAt === "number" && Number.isFinite(createdAt) && createdAt > 0
    ? `${label} · ${formatMetaTime(createdAt)}`
    : label;
}

export function messageMetaLabel(message: SessionMessage, t: Translate): string {
  const label = message.tool_call_id
    ? t("sessions.toolbar.toolCalls")
    : message.id
      ? t("sessions.message.message")
      : t("sessions.message.temporaryMessage");
  return withTime(label, message.created_at);
}

function toolMetaLabel(message: SessionMessage, t: Translate): string {
  const label = message.tool_call_id ? t("sessions.toolbar.toolCalls") : t("sessions.tool.execution");
  return withTime(label, message.created_at);
}

function hasRichParts(message: SessionMessage): boolean {
  return message.content.parts.some((part) => !PLAIN_PART_TYPES.has(part.type));
}

/** An assistant message that only carried tool calls: its tool results stand for it. */
function isToolCallCarrier(message: SessionMessage): boolean {
  if (roleOf(message) !== "assistant") return false;
  const { parts, text } = message.content;
  if (!isBlank(message.reasoning_content) || !isBlank(text) || parts.length === 0) return false;
  let toolCalls = 0;
  for (const part of parts) {
    if (part.type === "tool_call") toolCalls += 1;
    else if (part.type === "provider_state") continue;
    else if (part.type === "reasoning") {
      if (!isBlank(part.reasoning?.text) || !isBlank(part.reasoning?.summary)) return false;
    } else if (part.type === "text") {
      if (!isBlank(part.text)) return false;
    } else return false;
  }
  return toolCalls > 0;
}

/**
 * Usage of tool-call-only assistant messages, attributed to the last of their
 * tool results before the next user or assistant message. `start` must be 0 or
 * the position of a user or assistant message.
 */
function attributeUsage(messages: MessageSeq, start: number, end: number): Map<SessionMessage, UsageRecord> {
  const attributed = new Map<SessionMessage, UsageRecord>();
  for (let i = start; i < end; i += 1) {
    const message = messages.at(i)!;
    if (roleOf(message) !== "assistant" || !message.usage || !isBlank(message.content.text) || hasRichParts(message))
      continue;
    const callIds = new Set<string>();
    for (const part of message.content.parts) {
      if (part.type === "tool_call" && part.tool_call?.id) callIds.add(part.tool_call.id);
    }
    if (callIds.size === 0) continue;
    let last: SessionMessage | undefined;
    for (let k = i + 1; k < messages.length; k += 1) {
      const next = messages.at(k)!;
      if (isBoundary(next)) break;
      if (roleOf(next) === "tool" && callIds.has(next.tool_call_id)) last = next;
    }
    if (last) attributed.set(last, message.usage);
  }
  return attributed;
}

function userLabel(name: string, t: Translate): string {
  if (name === "session.collaboration_request") return t("sessions.message.collaborationRequestLabel");
  if (name === "session.notification") return t("sessions.message.notificationLabel");
  return t("sessions.message.userLabel");
}

// The order id of each user node id built (user messages are the nodes a user can hide), so a
// hidden node is found by lookup instead of reading its id apart.
const userNodeOrderIds = new Map<string, string>();

function buildUserNode(
  message: SessionMessage,
  key: string,
  source: UserMessageNode["source"],
  t: Translate,
): UserMessageNode {
  userNodeOrderIds.set(`user:${key}`, message.id);
  return {
    kind: "user_message",
    id: timelineNodeId(`user:${key}`),
    body: isBlank(message.content.text) ? "" : message.content.text,
    label: userLabel(message.name, t),
    metaLabel: messageMetaLabel(message, t),
    rawMessage: message,
    source,
  };
}

function buildHistoryAssistantTurn(message: SessionMessage, key: string, t: Translate): AssistantTurnNode {
  const id = timelineNodeId(`assistant:${key}`);
  const blocks: AssistantBlock[] = [];
  const reasoning = isBlank(message.reasoning_content) ? "" : message.reasoning_content;
  if (reasoning) {
    blocks.push({
      kind: "thinking",
      id: timelineNodeId(`${id}:thinking`),
      body: reasoning,
      status: "done",
      defaultCollapsed: true,
      title: t("sessions.message.thinkingTitle"),
    });
  }
  let finalText = "";
  if (!isBlank(message.content.text)) finalText = message.content.text;
  else if (!reasoning && hasRichParts(message)) finalText = t("sessions.message.richContentSummary");
  else if (!reasoning) finalText = t("sessions.message.emptyText");
  if (finalText) blocks.push({ kind: "final_message", id: timelineNodeId(`${id}:final`), body: finalText });
  if (blocks.length === 0) {
    blocks.push({ kind: "final_message", id: timelineNodeId(`${id}:final`), body: t("sessions.message.emptyText") });
  }
  return {
    kind: "assistant_turn",
    id,
    blocks,
    label: message.name || ASSISTANT_DEFAULT_LABEL,
    metaLabel: messageMetaLabel(message, t),
    rawMessage: message,
    source: "history",
  };
}

function buildHistoryToolNode(
  message: SessionMessage,
  key: string,
  usage: UsageRecord | null,
  t: Translate,
): ToolMessageNode {
  const outputPreview = !isBlank(message.content.text)
    ? message.content.text
    : message.content.parts.length > 0
      ? t("sessions.message.richContentSummary")
      : t("sessions.message.emptyText");
  const observation = message.content.parts.find((part) => part.type === "tool_result" && part.tool_result?.observation)
    ?.tool_result?.observation;
  const node: ToolMessageNode = {
    kind: "tool_message",
    id: timelineNodeId(`tool:${key}`),
    status: "done",
    inputPreview: message.tool_input_preview,
    outputPreview,
    defaultCollapsed: outputPreview.length > TOOL_OUTPUT_COLLAPSE_LENGTH,
    errorMessage: "",
    internalToolId: message.name.trim() || t("sessions.tool.execution"),
    modelUsage: usage,
    previewPaths: previewPaths(message.tool_input_preview, observation, t("sessions.attachments.file")),
    placeholder: false,
    metaLabel: toolMetaLabel(message, t),
    rawMessage: message,
    source: "history",
  };
  if (observation) node.observation = observation;
  return node;
}

// The cache key a node was built under: the message id, or role and position for messages without one.
const cacheKeys = new WeakMap<TimelineNode, string>();

function cacheKeyOf(message: SessionMessage, position: number): string {
  return message.id || `${roleOf(message)}:${position}`;
}

/** Maps messages [start, end) onto `out`, reusing cached nodes built from the same message object. */
function mapRange(
  messages: MessageSeq,
  start: number,
  end: number,
  cached: (key: string) => TimelineNode | undefined,
  t: Translate,
  out: TimelineNode[],
): void {
  const usage = attributeUsage(messages, start, end);
  for (let position = start; position < end; position += 1) {
    const message = messages.at(position)!;
    if (isToolCallCarrier(message)) continue;
    const key = cacheKeyOf(message, position);
    const role = roleOf(message);
    const modelUsage = role === "tool" ? (usage.get(message) ?? null) : null;
    const previous = cached(key);
    if (
      previous &&
      previous.rawMessage === message &&
      (previous.kind !== "tool_message" || previous.modelUsage === modelUsage)
    ) {
      out.push(previous);
      continue;
    }
    const idPart = message.id || String(position);
    const node =
      role === "user"
        ? buildUserNode(message, idPart, "history", t)
        : role === "tool"
          ? buildHistoryToolNode(message, idPart, modelUsage, t)
          : buildHistoryAssistantTurn(message, idPart, t);
    cacheKeys.set(node, key);
    out.push(node);
  }
}

function cacheFrom(nodes: readonly TimelineNode[]): Map<string, TimelineNode> {
  const cache = new Map<string, TimelineNode>();
  for (const node of nodes) {
    const key = cacheKeys.get(node);
    if (key !== undefined) cache.set(key, node);
  }
  return cache;
}

/**
 * Maps the whole message list of a session to history nodes. `previous` is the
 * node list produced last time for this session; nodes built from the very same
 * message objects are reused.
 */
export function mapHistoryNodes(
  messages: readonly SessionMessage[],
  previous: readonly TimelineNode[],
  t: Translate,
): TimelineNode[] {
  const cache = cacheFrom(previous);
  const out: TimelineNode[] = [];
  mapRange(messages, 0, messages.length, (key) => cache.get(key), t, out);
  return out;
}

/**
 * A session's stored history with its mapped nodes, both as chunked lists.
 * Applying a batch touches only the messages around the batch and the chunks
 * they live in: the cost grows with the batch, not with the history.
 */
export interface HistoryTimeline {
  readonly messages: ChunkedList<SessionMessage>;
  readonly nodes: ChunkedList<TimelineNode>;
  readonly total: number;
  /** client message id -> message id of user messages; checked against `messages` before use. */
  readonly userClientIds: Map<string, string>;
}

function registerUserClientIds(index: Map<string, string>, messages: Iterable<SessionMessage>): void {
  for (const message of messages) {
    const clientId = message.client_message_id?.trim();
    if (clientId && roleOf(message) === "user") index.set(clientId, message.id);
  }
}

export function createHistoryTimeline(
  messages: readonly SessionMessage[],
  t: Translate,
  total = messages.length,
): HistoryTimeline {
  const userClientIds = new Map<string, string>();
  registerUserClientIds(userClientIds, messages);
  return {
    messages: ChunkedList.from(messages),
    nodes: ChunkedList.from(mapHistoryNodes(messages, [], t)),
    total: Math.max(total, messages.length),
    userClientIds,
  };
}

/** Whether the history holds a user message sent with this client message id. */
export function historyHasUserClientId(timeline: HistoryTimeline, clientMessageId: string): boolean {
  const id = timeline.userClientIds.get(clientMessageId.trim());
  if (id === undefined) return false;
  const at = findMessageIndex(timeline.messages, id);
  if (at < 0) return false;
  const message = timeline.messages.at(at);
  return roleOf(message) === "user" && message.client_message_id?.trim() === clientMessageId.trim();
}

function boundaryAtOrBefore(messages: MessageSeq, position: number): number {
  for (let i = Math.min(position, messages.length - 1); i > 0; i -= 1) {
    if (isBoundary(messages.at(i)!)) return i;
  }
  return 0;
}

function boundaryAfter(messages: MessageSeq, position: number): number {
  for (let i = position + 1; i < messages.length; i += 1) {
    if (isBoundary(messages.at(i)!)) return i;
  }
  return messages.length;
}

/** Merges a batch into the history and re-maps only the affected stretch; the same object when nothing changed. */
export function applyHistoryBatch(
  timeline: HistoryTimeline,
  incoming: readonly SessionMessage[],
  t: Translate,
  incomingTotal = 0,
): HistoryTimeline {
  const { messages, changed } = mergeMessageList(timeline.messages, incoming);
  const total = Math.max(timeline.total, incomingTotal, messages.length);
  if (messages === timeline.messages) {
    return total === timeline.total ? timeline : { ...timeline, total };
  }
  registerUserClientIds(timeline.userClientIds, incoming);
  // Messages without an id are keyed by position; any change may shift them.
  if (incoming.some((message) => message.id === "") || (messages.length > 0 && messages.at(0).id === "")) {
    const nodes = mapHistoryNodes(messages.toArray(), timeline.nodes.toArray(), t);
    return { ...timeline, messages, nodes: ChunkedList.from(nodes), total };
  }

  // Stretches of messages whose nodes may change: each changed message with the
  // tool results that share its usage group, and the group before it.
  const ranges: Array<[number, number]> = [];
  for (const position of changed) {
    const start = boundaryAtOrBefore(messages, Math.max(position - 1, 0));
    const end = boundaryAfter(messages, position);
    const last = ranges[ranges.length - 1];
    if (last && start <= last[1]) last[1] = Math.max(last[1], end);
    else ranges.push([start, end]);
  }

  // The old nodes of each stretch, found by id, are replaced by its new nodes
  // (last stretch first, so earlier positions stay valid).
  const old = timeline.nodes;
  const edits = ranges.map(([start, end]) => {
    const lo = lowerBoundInList(old, messages.at(start).id, nodeOrderId);
    const lastId = messages.at(end - 1).id;
    let hi = lowerBoundInList(old, lastId, nodeOrderId);
    if (hi < old.length && nodeOrderId(old.at(hi)) === lastId) hi += 1;
    const cache = new Map<string, TimelineNode>();
    for (let k = lo; k < hi; k += 1) cache.set(nodeOrderId(old.at(k)), old.at(k));
    const mapped: TimelineNode[] = [];
    mapRange(messages, start, end, (key) => cache.get(key), t, mapped);
    return { lo, hi, mapped };
  });
  let nodes = old;
  for (let i = edits.length - 1; i >= 0; i -= 1) nodes = nodes.replaceRange(edits[i].lo, edits[i].hi, edits[i].mapped);
  return { messages, nodes, total, userClientIds: timeline.userClientIds };
}

/* ---------------------------------------------------------------- runtime nodes */

export interface StreamChunk {
  messageId: MessageId;
  text: string;
  reasoningContent: string;
}

export function streamChunkFromPayload(payload: StreamChunkPayload): StreamChunk {
  return { messageId: payload.message_id, text: payload.text, reasoningContent: payload.reasoning_content };
}

function madeUpMessage(
  id: MessageId,
  sessionId: SessionId,
  role: string,
  name: string,
  text: string,
  createdAt: number,
): SessionMessage {
  return {
    id,
    session_id: sessionId,
    role,
    name,
    content: { parts: [], text },
    created_at: createdAt,
    tool_input_preview: "",
    usage: null,
    reasoning_content: "",
    tool_call_id: "",
  };
}

function buildRuntimeAssistantTurn(
  sessionId: SessionId,
  chunk: StreamChunk,
  createdAt: number,
  t: Translate,
): AssistantTurnNode {
  const message = madeUpMessage(
    chunk.messageId,
    sessionId,
    "assistant",
    ASSISTANT_DEFAULT_LABEL,
    chunk.text,
    createdAt,
  );
  message.reasoning_content = chunk.reasoningContent;
  const id = timelineNodeId(`assistant:${chunk.messageId}`);
  const reasoning = chunk.reasoningContent;
  const finalText = !isBlank(chunk.text)
    ? chunk.text
    : chunk.text !== "" && !reasoning
      ? t("sessions.message.emptyText")
      : "";
  const title = t("sessions.message.thinkingTitle");
  const blocks: AssistantBlock[] = [];
  if (reasoning) {
    const done = finalText !== "";
    blocks.push({
      kind: "thinking",
      id: timelineNodeId(`${id}:thinking`),
      title,
      body: reasoning,
      status: done ? "done" : "streaming",
      defaultCollapsed: done,
    });
  }
  if (finalText) blocks.push({ kind: "final_message", id: timelineNodeId(`${id}:final`), body: finalText });
  if (blocks.length === 0) {
    blocks.push({
      kind: "thinking",
      id: timelineNodeId(`${id}:thinking`),
      title,
      body: "",
      status: "streaming",
      defaultCollapsed: false,
    });
  }
  return {
    kind: "assistant_turn",
    id,
    blocks,
    label: ASSISTANT_DEFAULT_LABEL,
    runtimeStatus: chunk.text || reasoning ? "streaming" : "pending",
    metaLabel: messageMetaLabel(message, t),
    rawMessage: message,
    source: "runtime",
  };
}

/** A live answer turn from a stream chunk (which carries the whole text so far); null without message id. */
export function runtimeAssistantTurn(sessionId: SessionId, chunk: StreamChunk, t: Translate): AssistantTurnNode | null {
  if (!chunk.messageId) return null;
  return buildRuntimeAssistantTurn(sessionId, chunk, Date.now(), t);
}

/** The same node when text and reasoning are unchanged; else rebuilt, keeping the first creation time. */
export function updateRuntimeAssistantTurn(
  node: AssistantTurnNode,
  chunk: StreamChunk,
  t: Translate,
): AssistantTurnNode {
  if (node.rawMessage.content.text === chunk.text && node.rawMessage.reasoning_content === chunk.reasoningContent) {
    return node;
  }
  return buildRuntimeAssistantTurn(node.rawMessage.session_id, chunk, node.rawMessage.created_at ?? Date.now(), t);
}

interface ToolFields {
  status: ToolStatus;
  messageId: MessageId;
  toolCallId: string;
  toolName: string;
  inputPreview: string;
  outputPreview: string;
  errorMessage: string;
  modelUsage: UsageRecord | null;
  observation: ToolMessageNode["observation"];
}

const WAITING_OR_ERROR = new Set<ToolStatus>(["error", "waiting_approval", "waiting_pending"]);

function syntheticToolText(fields: ToolFields, t: Translate): string {
  const sections: string[] = [];
  if (fields.inputPreview) sections.push(`input\n${fields.inputPreview}`);
  if (fields.outputPreview) sections.push(`output\n${fields.outputPreview}`);
  if (fields.errorMessage) sections.push(`error\n${fields.errorMessage}`);
  if (sections.length > 0) return sections.join("\n\n");
  const toolName = fields.toolName || t("sessions.tool.currentTool");
  switch (fields.status) {
    case "error":
      return `error\n${t("sessions.tool.fallbackError", { toolName })}`;
    case "waiting_approval":
      return `error\n${t("sessions.tool.fallbackWaitingApproval", { toolName })}`;
    case "waiting_pending":
      return `error\n${t("sessions.tool.fallbackWaitingPending", { toolName })}`;
    case "pending":
      return `input\n${t("sessions.tool.fallbackPending", { toolName })}`;
    case "done":
      return `output\n${t("sessions.tool.fallbackDone", { toolName })}`;
    default:
      return `input\n${t("sessions.tool.fallbackRunning", { toolName })}`;
  }
}

function buildRuntimeToolNode(
  sessionId: SessionId,
  nodeMessageId: string,
  fields: ToolFields,
  t: Translate,
): ToolMessageNode {
  const now = Date.now();
  const displayName = fields.toolName || t("sessions.tool.execution");
  const message = madeUpMessage(fields.messageId, sessionId, "tool", displayName, syntheticToolText(fields, t), now);
  message.tool_call_id = fields.toolCallId;
  message.tool_input_preview = fields.inputPreview;
  const node: ToolMessageNode = {
    kind: "tool_message",
    id: timelineNodeId(`tool_message_${nodeMessageId.replaceAll(":", "_")}`),
    status: fields.status,
    inputPreview: fields.inputPreview,
    outputPreview: fields.outputPreview,
    errorMessage: fields.errorMessage,
    internalToolId: displayName,
    modelUsage: fields.modelUsage,
    previewPaths: previewPaths(fields.inputPreview, fields.observation, t("sessions.attachments.file")),
    defaultCollapsed: false,
    placeholder: false,
    attentionVersion: String(now),
    metaLabel: toolMetaLabel(message, t),
    rawMessage: message,
    source: "runtime",
  };
  if (fields.observation) node.observation = fields.observation;
  rawToolNames.set(node, fields.toolName);
  nodeMessageIds.set(node, nodeMessageId);
  return node;
}

// The message id a runtime tool node's id was made from (kept across later events of the call).
const nodeMessageIds = new WeakMap<ToolMessageNode, string>();

function eventFields(event: ChatToolCallEvent): ToolFields {
  return {
    status: event.status,
    messageId: event.messageId,
    toolCallId: event.toolCallId,
    toolName: event.toolName.trim(),
    inputPreview: event.inputPreview,
    outputPreview: event.status === "done" ? event.outputPreview : "",
    errorMessage: WAITING_OR_ERROR.has(event.status) ? event.errorMessage : "",
    modelUsage: event.modelUsage,
    observation: event.observation,
  };
}

/** A live tool node from a tool call event; null without message id. */
export function runtimeToolNode(sessionId: SessionId, event: ChatToolCallEvent, t: Translate): ToolMessageNode | null {
  if (!event.messageId) return null;
  return buildRuntimeToolNode(sessionId, event.messageId, eventFields(event), t);
}

// Tool name as received (before the display fallback), kept per runtime node for later merges.
const rawToolNames = new WeakMap<ToolMessageNode, string>();
function rawToolName(node: ToolMessageNode): string {
  return rawToolNames.get(node) ?? node.internalToolId;
}

const sameJson = (a: unknown, b: unknown) => a === b || JSON.stringify(a) === JSON.stringify(b);

/** Merges a later event for the same call into the node; the same node when nothing changed. */
export function updateRuntimeToolNode(node: ToolMessageNode, event: ChatToolCallEvent, t: Translate): ToolMessageNode {
  const waitingOrError = WAITING_OR_ERROR.has(event.status);
  const fields: ToolFields = {
    status: event.status,
    messageId: event.messageId || node.rawMessage.id,
    toolCallId: event.toolCallId || node.rawMessage.tool_call_id,
    toolName: event.toolName.trim() || rawToolName(node),
    inputPreview: event.inputPreview || node.inputPreview,
    outputPreview: event.status === "done" ? event.outputPreview : node.outputPreview,
    errorMessage: waitingOrError ? event.errorMessage || node.errorMessage : "",
    modelUsage: event.modelUsage ?? node.modelUsage,
    observation: event.observation ?? node.observation,
  };
  const unchanged =
    fields.status === node.status &&
    fields.messageId === node.rawMessage.id &&
    fields.toolCallId === node.rawMessage.tool_call_id &&
    fields.toolName === rawToolName(node) &&
    fields.inputPreview === node.inputPreview &&
    fields.outputPreview === node.outputPreview &&
    fields.errorMessage === node.errorMessage &&
    sameJson(fields.modelUsage, node.modelUsage) &&
    sameJson(fields.observation, node.observation);
  if (unchanged) return node;
  const nodeMessageId = nodeMessageIds.get(node) ?? node.rawMessage.id;
  return buildRuntimeToolNode(node.rawMessage.session_id, nodeMessageId, fields, t);
}

/** The node for a message the console just sent; null when the message has no id. */
export function localUserNode(message: SessionMessage, t: Translate): UserMessageNode | null {
  if (!message.id) return null;
  return buildUserNode(message, message.id, "runtime", t);
}

/* ------------------------------------------------------- sorted node lists */

/** Inserts before the first node whose id is not lower (binary search). */
export function insertNodeSorted(list: readonly TimelineNode[], node: TimelineNode): TimelineNode[] {
  const at = lowerBoundById(list, nodeOrderId(node), nodeOrderId);
  const next = list.slice();
  next.splice(at, 0, node);
  return next;
}

/** Replaces the node with exactly the same id; the same list when it is the very same object. */
export function replaceNodeSorted(list: readonly TimelineNode[], node: TimelineNode): readonly TimelineNode[] {
  const id = nodeOrderId(node);
  const at = lowerBoundById(list, id, nodeOrderId);
  if (at < list.length && nodeOrderId(list[at]) === id) {
    if (list[at] === node) return list;
    const without = list.slice();
    without.splice(at, 1);
    return insertNodeSorted(without, node);
  }
  return insertNodeSorted(list, node);
}

function replaceAt(list: readonly TimelineNode[], index: number, node: TimelineNode): readonly TimelineNode[] {
  if (list[index] === node) return list;
  const without = list.slice();
  without.splice(index, 1);
  return insertNodeSorted(without, node);
}

function filterNodes(list: readonly TimelineNode[], drop: (node: TimelineNode) => boolean): readonly TimelineNode[] {
  const kept = list.filter((node) => !drop(node));
  return kept.length === list.length ? list : kept;
}

const isRuntime = (node: TimelineNode) => node.source === "runtime";

/* ------------------------------------------------ runtime node operations */

export function upsertRuntimeToolNode(
  list: readonly TimelineNode[],
  sessionId: SessionId,
  event: ChatToolCallEvent,
  t: Translate,
): readonly TimelineNode[] {
  if (!event.messageId) return list;
  for (let i = list.length - 1; i >= 0; i -= 1) {
    const node = list[i];
    if (node.kind !== "tool_message" || !isRuntime(node)) continue;
    if (node.rawMessage.id === event.messageId || node.rawMessage.tool_call_id === event.toolCallId) {
      return replaceAt(list, i, updateRuntimeToolNode(node, event, t));
    }
  }
  const created = runtimeToolNode(sessionId, event, t);
  return created ? insertNodeSorted(list, created) : list;
}

export function upsertLocalUserNode(list: readonly TimelineNode[], node: UserMessageNode): readonly TimelineNode[] {
  const clientId = node.rawMessage.client_message_id?.trim();
  const rest = clientId
    ? filterNodes(
        list,
        (item) =>
          item.kind === "user_message" && isRuntime(item) && item.rawMessage.client_message_id?.trim() === clientId,
      )
    : list;
  return insertNodeSorted(rest, node);
}

export function upsertRuntimeAssistantTurn(
  list: readonly TimelineNode[],
  sessionId: SessionId,
  chunk: StreamChunk,
  t: Translate,
): readonly TimelineNode[] {
  if (!chunk.messageId) return list;
  const at = list.findIndex(
    (node) => node.kind === "assistant_turn" && isRuntime(node) && node.rawMessage.id === chunk.messageId,
  );
  if (at >= 0) return replaceAt(list, at, updateRuntimeAssistantTurn(list[at] as AssistantTurnNode, chunk, t));
  const created = runtimeAssistantTurn(sessionId, chunk, t);
  return created ? insertNodeSorted(list, created) : list;
}

export function removeRuntimeNodesByMessageIds(
  list: readonly TimelineNode[],
  ids: ReadonlySet<string>,
): readonly TimelineNode[] {
  if (ids.size === 0) return list;
  return filterNodes(list, (node) => ids.has(node.rawMessage.id));
}

export function removeLocalUserNodesByClientMessageIds(
  list: readonly TimelineNode[],
  clientIds: ReadonlySet<string>,
): readonly TimelineNode[] {
  if (clientIds.size === 0) return list;
  return filterNodes(list, (node) => {
    const clientId = node.rawMessage.client_message_id?.trim();
    return node.kind === "user_message" && isRuntime(node) && !!clientId && clientIds.has(clientId);
  });
}

export function clearWaitingApprovalToolNodes(list: readonly TimelineNode[]): readonly TimelineNode[] {
  return filterNodes(
    list,
    (node) => node.kind === "tool_message" && isRuntime(node) && node.status === "waiting_approval",
  );
}

export function clearRuntimeAssistantTurns(list: readonly TimelineNode[], messageId?: string): readonly TimelineNode[] {
  return filterNodes(
    list,
    (node) => node.kind === "assistant_turn" && isRuntime(node) && (!messageId || node.rawMessage.id === messageId),
  );
}

export function clearEmptyRuntimeAssistantTurns(list: readonly TimelineNode[]): readonly TimelineNode[] {
  return filterNodes(
    list,
    (node) => node.kind === "assistant_turn" && isRuntime(node) && node.blocks.every((block) => isBlank(block.body)),
  );
}

/* ------------------------------------------------------------ merged view */

/**
 * The history nodes with the live nodes the history does not hold yet, in id
 * order, without the nodes the user hid. Returns the history's node list
 * itself when there is nothing to add or hide.
 */
export function mergeLiveNodes(
  history: HistoryTimeline,
  runtimeNodes: readonly TimelineNode[],
  hiddenNodeIds: readonly string[] = [],
): ChunkedList<TimelineNode> {
  let list = history.nodes;
  for (const node of runtimeNodes) {
    const id = nodeOrderId(node);
    const at = lowerBoundInList(list, id, nodeOrderId);
    if (at < list.length && nodeOrderId(list.at(at)) === id) continue;
    const clientId = node.kind === "user_message" ? node.rawMessage.client_message_id?.trim() : "";
    if (clientId && historyHasUserClientId(history, clientId)) continue;
    list = list.replaceRange(at, at, [node]);
  }
  const others: string[] = [];
  for (const hiddenId of hiddenNodeIds) {
    // A user node built here remembers the message it orders by: find it by that id.
    const orderId = userNodeOrderIds.get(hiddenId);
    if (orderId === undefined) {
      others.push(hiddenId);
      continue;
    }
    const at = lowerBoundInList(list, orderId, nodeOrderId);
    let found = false;
    for (let k = at; k < list.length && nodeOrderId(list.at(k)) === orderId; k += 1) {
      if (list.at(k).id === hiddenId) {
        list = list.replaceRange(k, k + 1, []);
        found = true;
        break;
      }
    }
    if (!found) others.push(hiddenId);
  }
  if (others.length === 0) return list;
  const hidden = new Set(others);
  return list.filter((node) => !hidden.has(node.id));
}

/** Whether a runtime status counts as the agent running. */
export function isRunningStatus(status: string): boolean {
  return status === "running" || status === "guidance_queued";
}

interface ChunkSummary {
  withoutTools: readonly TimelineNode[];
  runningTool: boolean;
  answerInProgress: boolean;
}

// Per chunk of nodes (chunks are immutable), what hiding tool messages leaves.
const chunkSummaries = new WeakMap<readonly TimelineNode[], ChunkSummary>();

function summarise(chunk: readonly TimelineNode[]): ChunkSummary {
  let summary = chunkSummaries.get(chunk);
  if (summary) return summary;
  let runningTool = false;
  let answerInProgress = false;
  const kept: TimelineNode[] = [];
  for (const node of chunk) {
    if (node.kind === "tool_message") {
      if (node.status === "running") runningTool = true;
      continue;
    }
    if (
      node.kind === "assistant_turn" &&
      (node.runtimeStatus === "pending" ||
        node.runtimeStatus === "streaming" ||
        node.blocks.some((block) => block.kind === "thinking" && block.status === "streaming"))
    ) {
      answerInProgress = true;
    }
    kept.push(node);
  }
  summary = { withoutTools: kept.length === chunk.length ? chunk : kept, runningTool, answerInProgress };
  chunkSummaries.set(chunk, summary);
  return summary;
}

/** The list to render: tool messages left out unless shown, with a thinking turn while hidden tools run. */
export function visibleNodes(
  nodes: ChunkedList<TimelineNode>,
  showToolMessages: boolean,
  sessionId: SessionId,
  running: boolean,
  t: Translate,
): ChunkedList<TimelineNode> {
  if (showToolMessages) return nodes;
  let hiddenRunningTool = false;
  let answerInProgress = false;
  const visible = nodes.keepInChunks((chunk) => {
    const summary = summarise(chunk);
    hiddenRunningTool ||= summary.runningTool;
    answerInProgress ||= summary.answerInProgress;
    return summary.withoutTools;
  });
  if (!running || !hiddenRunningTool || answerInProgress) return visible;
  const now = Date.now();
  const placeholder = `runtime:hidden-tools-thinking:${sessionId}`;
  const id = timelineNodeId(placeholder);
  const placeholderId = messageIdSchema.parse(placeholder);
  const thinking: AssistantTurnNode = {
    kind: "assistant_turn",
    id,
    label: ASSISTANT_DEFAULT_LABEL,
    blocks: [
      {
        kind: "thinking",
        id: timelineNodeId(`${id}:thinking`),
        title: t("sessions.message.thinkingTitle"),
        body: "",
        status: "streaming",
        defaultCollapsed: false,
      },
    ],
    runtimeStatus: "streaming",
    metaLabel: withTime(t("sessions.message.message"), now),
    rawMessage: madeUpMessage(placeholderId, sessionId, "assistant", ASSISTANT_DEFAULT_LABEL, "", now),
    source: "runtime",
  };
  return visible.replaceRange(visible.length, visible.length, [thinking]);
}

export function compareNodes(a: TimelineNode, b: TimelineNode): number {
  return compareMessageIdsStrict(nodeOrderId(a), nodeOrderId(b));
}
