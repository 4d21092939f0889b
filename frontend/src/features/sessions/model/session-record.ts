// The session record as the server sends it, and what the console decides from it.
import { z } from "zod";
import { usageRecordSchema } from "../session-message";
import { messageIdText, sessionIdSchema, type SessionId } from "@orvane/business/validation/ids";
import { absentIfNull, int, str } from "../wire-fields";

const zeroUsage = {
  prompt_tokens: 0,
  completion_tokens: 0,
  total_tokens: 0,
  cached_prompt_tokens: 0,
  tool_call_count: 0,
  details: {},
};

export const sessionRecordSchema = z.object({
  id: sessionIdSchema,
  name: str("未命名会话"),
  session_type: str(),
  purpose: absentIfNull(z.enum(["", "project", "connector", "team_agent"])),
  status: str(),
  last_round_status: str(),
  parent_session_id: absentIfNull(sessionIdSchema),
  goal: str(),
  can_delete: z.boolean(),
  session_ref: str(),
  last_message_id: messageIdText(),
  context_start_message_id: messageIdText(),
  user_id: str(),
  updated_at: int(),
  agent_definition: z
    .unknown()
    .optional()
    .transform((value) => value ?? null),
  stats: z.preprocess(
    (value) => value ?? {},
    z.object({
      latest_context_budget_tokens: int(),
      latest_context_tokens: int(),
      total_model_calls: int(),
      total_tool_calls: int(),
      total_usage: z.preprocess((value) => value ?? zeroUsage, usageRecordSchema),
    }),
  ),
});
export type SessionRecord = z.infer<typeof sessionRecordSchema>;

/** A list of session records; a record that fails its shape is left out on its own. */
export function readSessionList(data: unknown): SessionRecord[] {
  if (!Array.isArray(data)) throw new Error("the session list is not a list");
  const out: SessionRecord[] = [];
  for (const item of data) {
    const parsed = sessionRecordSchema.safeParse(item);
    if (parsed.success) out.push(parsed.data);
  }
  return out;
}

const HEX = /^[0-9a-f]+$/i;

/** Whether a session id names a session on the server (and so gets a channel, messages and syncing). */
export function isRealSessionId(id: string): boolean {
  if (!id || id === "offline-main") return false;
  if (/^\d{16,}$/.test(id)) return false;
  return HEX.test(id) && !/^0+$/.test(id);
}

export function isInteractive(session: SessionRecord | undefined): boolean {
  return session?.session_type === "main" || session?.session_type === "sub";
}

/** The session to show: the address's session, else the first interactive one, else the first. */
export function selectSession(list: readonly SessionRecord[], wanted: SessionId | null): SessionRecord | undefined {
  const interactive = list.filter(isInteractive);
  if (wanted) {
    const found = interactive.find((s) => s.id === wanted) ?? list.find((s) => s.id === wanted);
    if (found) return found;
  }
  return interactive[0] ?? list[0];
}
