// Branded ids of the platform's session records. An id is made once, where it enters the
// console (a server record's schema, a channel frame, the address), and passed on as it is:
// no code builds one from another string or reads one back out of a longer string, so a
// session id cannot be handed where a message id is wanted.
import { z } from "zod";
import { text } from "./record";

export const sessionIdSchema = z.string().brand<"SessionId">();
export type SessionId = z.infer<typeof sessionIdSchema>;

export const messageIdSchema = z.string().brand<"MessageId">();
export type MessageId = z.infer<typeof messageIdSchema>;

/** A session id field of a server record: absent or null reads as "" (no session). */
export function sessionIdText() {
  return text().pipe(sessionIdSchema);
}

/** A message id field of a server record: absent or null reads as "" (no message). */
export function messageIdText() {
  return text().pipe(messageIdSchema);
}

/** The session an address names (its `sessionId` parameter), or null when it names none. */
export function sessionIdFromAddress(value: string | null | undefined): SessionId | null {
  const trimmed = value?.trim() ?? "";
  return trimmed ? sessionIdSchema.parse(trimmed) : null;
}

/** "" as a session id: the value of a record that names no session. */
export const NO_SESSION = sessionIdSchema.parse("");
/** "" as a message id: the value of a record that names no message. */
export const NO_MESSAGE = messageIdSchema.parse("");
