// The session message record as read from the server (REST lists and channel
// sync frames), the order of message ids, and the small records inside a message.
import { z } from "zod";
import { ChunkedList } from "./chunked-list";
import { messageIdText, sessionIdText, type MessageId, type SessionId } from "@orvane/business/validation/ids";
import { absentIfNull, bool, int, jsonObject, optionalInt, str } from "./wire-fields";

export const usageRecordSchema = z.object({
  prompt_tokens: int(),
  completion_tokens: int(),
  total_tokens: int(),
  cached_prompt_tokens: int(),
  tool_call_count: int(),
  cached_prompt_tokens_reported: absentIfNull(z.boolean()),
  details: jsonObject(),
});
export type UsageRecord = z.infer<typeof usageRecordSchema>;

/** Cache hits count as reported when flagged so or when any were counted. */
export function cacheHitsReported(usage: UsageRecord): boolean {
  return usage.cached_prompt_tokens_reported === true || usage.cached_prompt_tokens > 0;
}

const citationSchema = z.object({ label: str(), snippet: str(), uri: str() });

export const observationRecordSchema = z.object({
  observation_kind: str(),
  status: str(),
  summary: str(),
  source_id: str(),
  source_kind: str(),
  raw_ref: str(),
  replay_text: str(),
  citation: z.preprocess(
    (v) => v ?? undefined,
    z.array(citationSchema).default(() => []),
  ),
  evidence: z.preprocess(
    (v) => v ?? undefined,
    z.array(z.object({ source: str(), summary: str(), citation: absentIfNull(citationSchema) })).default(() => []),
  ),
  error: absentIfNull(
    z.object({
      code: str(),
      detail: str(),
      message: str(),
      retryable: bool(),
      system_failure: bool(),
      user_fixable: bool(),
    }),
  ),
  ui_payload: jsonObject(),
});
export type ObservationRecord = z.infer<typeof observationRecordSchema>;

const reasoningSchema = z.object({
  encrypted_content: str(),
  redacted_content: str(),
  signature: str(),
  summary: str(),
  text: str(),
});

const toolCallSchema = z.object({
  id: str(),
  type: str(),
  function: z.preprocess(
    (v) => v ?? undefined,
    z.object({ name: str(), arguments: str() }).default(() => ({ name: "", arguments: "" })),
  ),
});

const toolResultSchema = z.object({
  content: str(),
  is_error: bool(),
  observation: observationRecordSchema.optional().catch(undefined),
  tool_call_id: str(),
});

const fileSchema = z.object({
  file_data: absentIfNull(z.string()),
  file_id: absentIfNull(z.string()),
  filename: absentIfNull(z.string()),
  media_type: absentIfNull(z.string()),
  size: optionalInt(),
});

export const contentPartSchema = z.object({
  type: z.string(),
  text: absentIfNull(z.string()),
  reasoning: absentIfNull(reasoningSchema),
  tool_call: absentIfNull(toolCallSchema),
  tool_result: absentIfNull(toolResultSchema),
  file: absentIfNull(fileSchema),
  image_url: absentIfNull(z.object({ detail: absentIfNull(z.string()), url: absentIfNull(z.string()) })),
  provider_state: absentIfNull(
    z.object({ id: str(), item_type: str(), protocol: str(), provider: str(), payload: z.unknown() }),
  ),
  refusal: absentIfNull(z.string()),
});
export type ContentPart = z.infer<typeof contentPartSchema>;

export interface MessageContent {
  parts: ContentPart[];
  text: string;
}

function normaliseContent(raw: string | ContentPart[] | null | undefined): MessageContent {
  if (typeof raw === "string") {
    return { parts: raw === "" ? [] : [{ type: "text", text: raw }], text: raw };
  }
  if (!Array.isArray(raw)) return { parts: [], text: "" };
  const lines: string[] = [];
  for (const part of raw) {
    if (part.type === "text" && part.text) lines.push(part.text);
    else if (part.type === "tool_result" && part.tool_result?.content) lines.push(part.tool_result.content);
  }
  return { parts: raw, text: lines.join("\n") };
}

function reasoningOf(parts: ContentPart[]): string {
  const lines: string[] = [];
  for (const part of parts) {
    if (part.type !== "reasoning" || !part.reasoning) continue;
    const line = part.reasoning.text || part.reasoning.summary;
    if (line) lines.push(line);
  }
  return lines.join("\n");
}

function toolCallIdOf(parts: ContentPart[]): string {
  for (const part of parts) {
    if (part.type === "tool_result" && part.tool_result?.tool_call_id) return part.tool_result.tool_call_id;
  }
  return "";
}

export const sessionMessageSchema = z
  .object({
    id: messageIdText(),
    session_id: sessionIdText(),
    role: z.string(),
    name: str(),
    content: z.union([z.string(), z.array(contentPartSchema), z.null()]).optional(),
    client_message_id: absentIfNull(z.string()),
    created_at: optionalInt(),
    omit_context_assembly: absentIfNull(z.boolean()),
    tool_input_preview: str(),
    usage: z.preprocess((v) => v ?? null, usageRecordSchema.nullable()),
  })
  .transform((raw) => {
    const content = normaliseContent(raw.content);
    const message: SessionMessage = {
      ...raw,
      content,
      reasoning_content: reasoningOf(content.parts),
      tool_call_id: toolCallIdOf(content.parts),
    };
    if (message.client_message_id === undefined) delete message.client_message_id;
    if (message.created_at === undefined) delete message.created_at;
    if (message.omit_context_assembly === undefined) delete message.omit_context_assembly;
    return message;
  });

export interface SessionMessage {
  id: MessageId;
  session_id: SessionId;
  role: string;
  name: string;
  content: MessageContent;
  client_message_id?: string;
  created_at?: number;
  omit_context_assembly?: boolean;
  tool_input_preview: string;
  usage: UsageRecord | null;
  reasoning_content: string;
  tool_call_id: string;
}

/** Reads one message; a record that fails its shape gives null. */
export function readSessionMessage(raw: unknown): SessionMessage | null {
  const parsed = sessionMessageSchema.safeParse(raw);
  return parsed.success ? parsed.data : null;
}

/**
 * Reads a list of messages: a record that fails its shape is left out on its own, so one bad
 * message never costs the others; a value that is not an array fails.
 */
export const sessionMessageListSchema = z
  .array(z.unknown())
  .transform((items) => items.map(readSessionMessage).filter((message): message is SessionMessage => message !== null));

const HEX = /^[0-9a-f]+$/;

function compareHex(a: string, b: string): number {
  const x = a.replace(/^0+/, "");
  const y = b.replace(/^0+/, "");
  if (x.length !== y.length) return x.length < y.length ? -1 : 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

/**
 * Orders message ids: hexadecimal ids as unbounded integers ("ff" before "100"),
 * anything else by locale comparison. Returns 0 for ids of equal value ("0a", "a").
 */
export function compareMessageIds(left: string, right: string): number {
  const a = left.trim().toLowerCase();
  const b = right.trim().toLowerCase();
  if (a === b) return 0;
  if (HEX.test(a) && HEX.test(b)) return compareHex(a, b);
  return a.localeCompare(b);
}

/** A strict order: ids of equal value but different spelling are told apart by their raw text. */
export function compareMessageIdsStrict(left: string, right: string): number {
  return compareMessageIds(left, right) || (left === right ? 0 : left.localeCompare(right) || (left < right ? -1 : 1));
}

/** Index of the first element whose id is not lower than `id` (strict order). */
export function lowerBoundById<T>(list: readonly T[], id: string, idOf: (item: T) => string): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (compareMessageIdsStrict(idOf(list[mid]), id) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The same search over a chunked list. */
export function lowerBoundInList<T>(list: ChunkedList<T>, id: string, idOf: (item: T) => string): number {
  return list.lowerBound((item) => compareMessageIdsStrict(idOf(item), id) < 0);
}

const messageId = (message: SessionMessage) => message.id;

/** Position of the message with exactly this id, or -1. */
export function findMessageIndex(messages: ChunkedList<SessionMessage>, id: string): number {
  const at = lowerBoundInList(messages, id, messageId);
  return at < messages.length && messages.at(at).id === id ? at : -1;
}

export interface MessageMergeResult {
  messages: ChunkedList<SessionMessage>;
  /** Positions in `messages` of the messages that were inserted or replaced, ascending. */
  changed: number[];
}

/**
 * Merges incoming messages into a sorted list: the last incoming message per id
 * wins and replaces a stored one with the same id. Returns the very same list
 * when nothing changed. The work grows with the batch: binary searches, and
 * only the chunks around the new messages are copied.
 */
export function mergeMessageList(
  stored: ChunkedList<SessionMessage>,
  incoming: readonly SessionMessage[],
): MessageMergeResult {
  if (incoming.length === 0) return { messages: stored, changed: [] };
  const lastById = new Map<string, SessionMessage>();
  for (const message of incoming) lastById.set(message.id, message);
  const batch = [...lastById.values()].sort((a, b) => compareMessageIdsStrict(a.id, b.id));

  // Where each incoming message lands, as edits of the stored list (adjacent ones joined).
  const edits: Array<{ start: number; end: number; items: SessionMessage[] }> = [];
  const changed: number[] = [];
  let inserted = 0;
  for (const message of batch) {
    const at = lowerBoundInList(stored, message.id, messageId);
    const replaces = at < stored.length && stored.at(at).id === message.id;
    if (!replaces || stored.at(at) !== message) changed.push(at + inserted);
    if (!replaces) inserted += 1;
    const end = replaces ? at + 1 : at;
    const previous = edits[edits.length - 1];
    if (previous && previous.end === at) {
      previous.end = end;
      previous.items.push(message);
    } else {
      edits.push({ start: at, end, items: [message] });
    }
  }
  if (changed.length === 0) return { messages: stored, changed };
  let messages = stored;
  for (let i = edits.length - 1; i >= 0; i -= 1) {
    messages = messages.replaceRange(edits[i].start, edits[i].end, edits[i].items);
  }
  return { messages, changed };
}

/** The merge of a plain message list; the same list object when nothing changed. */
export function mergeSessionMessages(
  stored: readonly SessionMessage[],
  incoming: readonly SessionMessage[],
): readonly SessionMessage[] {
  const { changed, messages } = mergeMessageList(ChunkedList.from(stored), incoming);
  return changed.length === 0 ? stored : messages.toArray();
}

/** A cached message page: the list and the server's total. */
export interface SessionMessagePage {
  list: readonly SessionMessage[];
  total: number;
}

/** Merges into a cached page; the total is the largest of old total, new total and merged length. */
export function mergeSessionMessagePage(
  page: SessionMessagePage | undefined,
  incoming: readonly SessionMessage[],
  incomingTotal = 0,
): SessionMessagePage {
  const list = mergeSessionMessages(page?.list ?? [], incoming);
  const total = Math.max(page?.total ?? 0, incomingTotal, list.length);
  if (page && list === page.list && total === page.total) return page;
  return { list, total };
}
