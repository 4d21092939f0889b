// GET /sessions/{id}/context-cache-diagnostic: what a model context of the session would hold and
// which parts of it are cached, worked out from the session's own state: the platform prompt and
// the agent prompt, the loaded skills, the execution context, the current turn and the history.
// The prefix counts as cached once the model has answered in the session. Long-term memory is never
// retrieved here, so that section is left out of the answer (clients read it as empty).
import type { FeatureContext } from "./registry.ts";
import type { SessionCapabilities } from "./sessions-capabilities.ts";
import type { SessionRecord, SessionsStore, StoredMessage } from "./sessions-store.ts";

const PLATFORM_PROMPT =
  "You are an agent of the platform. Work in the session's folder, use the loaded skills and tools, " +
  "ask for approval before sensitive actions and keep the user informed.";
const SKILL_CARD_BYTES = 512;
const RECENT_MESSAGES = 5;

const byteLength = (text: string) => Buffer.byteLength(text, "utf8");
const estimate = (bytes: number) => Math.ceil(bytes / 4);

interface Block {
  name: string;
  marker: string;
  bytes: number;
  estimated_tokens: number;
  own_bytes: number;
  own_estimated_tokens: number;
}

function block(name: string, marker: string, bytes: number, ownBytes = bytes): Block {
  return { name, marker, bytes, estimated_tokens: estimate(bytes), own_bytes: ownBytes, own_estimated_tokens: estimate(ownBytes) };
}

function section(cached: boolean, blocks: Block[]) {
  const bytes = blocks.reduce((sum, b) => sum + b.bytes, 0);
  const signature = blocks.length ? blocks.map((b) => `${b.marker}:${b.bytes}`).join("|") : "";
  return { cached: cached && blocks.length > 0, signature, bytes, estimated_tokens: estimate(bytes), blocks };
}

const partsOf = (message: StoredMessage): Record<string, unknown>[] =>
  Array.isArray(message.content) ? message.content : [{ type: "text", text: message.content }];

/** The summary of one stored message. */
export function messageSummary(message: StoredMessage) {
  const parts = partsOf(message);
  const partTypes: Record<string, number> = {};
  let textBytes = 0;
  for (const part of parts) {
    const type = typeof part.type === "string" ? part.type : "unknown";
    partTypes[type] = (partTypes[type] ?? 0) + 1;
    if (type === "text" && typeof part.text === "string") textBytes += byteLength(part.text);
  }
  const toolResults = parts.filter((p) => p.type === "tool_result").length;
  const bytes = byteLength(JSON.stringify(message.content));
  return {
    id: message.id,
    role: message.role,
    name: message.name,
    bytes,
    part_count: parts.length,
    tool_call_count: 0,
    has_tool_result: toolResults > 0,
    tool_result_count: toolResults,
    tool_names: message.role === "tool" && message.name ? [message.name] : [],
    part_types: partTypes,
    text_bytes: textBytes,
    estimated_tokens: estimate(bytes),
  };
}

export function contextCacheDiagnostic(
  session: SessionRecord,
  messages: readonly StoredMessage[],
  capabilities: SessionCapabilities | undefined,
) {
  const answered = messages.some((m) => m.role === "assistant");
  const definition = capabilities?.agent_definition ?? session.agent_definition;
  const role = definition?.current_role as { role_brief?: unknown } | undefined;
  const brief = typeof role?.role_brief === "string" ? role.role_brief : "";
  const promptBlocks = [block("platform", "platform_prompt", byteLength(PLATFORM_PROMPT))];
  if (brief) {
    // the agent prompt is laid out inside a frame of its own
    const own = byteLength(brief);
    promptBlocks.push(block("role", "agent_prompt", own + 64, own));
  }
  const skills = capabilities?.selected_skill_ids ?? [];
  const folder = `sessions/${session.id}`;
  const executionBlocks = [block("working_folder", "cwd", byteLength(folder))];
  if (capabilities?.model_name) executionBlocks.push(block("model", "model", byteLength(capabilities.model_name)));

  const lastUserIndex = messages.findLastIndex((m) => m.role === "user");
  const lastUser = lastUserIndex >= 0 ? messages[lastUserIndex] : null;
  const turnBlocks = lastUser ? [block("turn", "turn_context", byteLength(JSON.stringify(lastUser.content)) + 32)] : [];
  const summaries = messages.map(messageSummary);
  const roleCounts: Record<string, number> = {};
  for (const m of messages) roleCounts[m.role] = (roleCounts[m.role] ?? 0) + 1;
  const historyBytes = summaries.reduce((sum, m) => sum + m.bytes, 0);
  const stable = lastUserIndex >= 0 ? lastUserIndex : messages.length;

  return {
    system_prompt_prefix: section(answered, promptBlocks),
    loaded_skills: section(answered, skills.map((id) => block(id, `skill:${id}`, SKILL_CARD_BYTES))),
    session_execution_context: section(answered, executionBlocks),
    generated_turn_context: section(false, turnBlocks),
    loaded_skills_signature: skills.join(","),
    history: {
      stable_message_count: stable,
      turn_message_count: messages.length - stable,
      total_message_count: messages.length,
      bytes: historyBytes,
      estimated_tokens: estimate(historyBytes),
      first_message_id: messages[0]?.id ?? "",
      last_message_id: messages.at(-1)?.id ?? "",
      role_counts: roleCounts,
      recent_messages: summaries.slice(-RECENT_MESSAGES),
    },
    last_user_message: lastUser ? messageSummary(lastUser) : null,
  };
}

export function registerContextCache(
  ctx: FeatureContext,
  store: SessionsStore,
  ownSession: (userId: string, sessionId: string) => SessionRecord,
  capabilitiesOf: (sessionId: string) => SessionCapabilities | undefined,
): void {
  ctx.route("GET", "/sessions/:id/context-cache-diagnostic", ({ user, params }) => {
    const session = ownSession(user!.id, params.id);
    return contextCacheDiagnostic(session, store.messages(session.id), capabilitiesOf(session.id));
  });
}
