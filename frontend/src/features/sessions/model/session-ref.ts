// How a session is named to people and to agents: its display name, its type label and the
// identifier that mentions it in a message.
import type { SessionRecord } from "./session-record";

type Translate = (key: string, options?: Record<string, unknown>) => string;

const HEX = /^[0-9a-f]+$/i;

export function sessionDisplayName(session: Pick<SessionRecord, "session_type" | "name">, t: Translate): string {
  return session.session_type === "main" ? t("sessionList.mainSessionName") : session.name;
}

export function sessionTypeLabel(session: Pick<SessionRecord, "session_type">, t: Translate): string {
  if (session.session_type === "main") return t("sessionList.typeMain");
  if (session.session_type === "sub") return t("sessionList.typeSub");
  return "";
}

/** The record's own identifier, else "@{session:<id>}" for a hexadecimal id, else none (""). */
export function sessionRef(session: Pick<SessionRecord, "session_ref" | "id">): string {
  const own = session.session_ref.trim();
  if (own) return own;
  return HEX.test(session.id) ? `@{session:${session.id}}` : "";
}
