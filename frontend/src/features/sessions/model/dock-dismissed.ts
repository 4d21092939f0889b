// Attachment notices the user closed, kept per session (the last 64) for the signed-in user.
import { localStore, type StorageAccess } from "@orvane/business/storage/local-storage";
import { dismissedAttachmentStatusKey } from "../session-storage";

export const DISMISSED_PER_SESSION = 64;
const VERSION = 1;

export type DismissedBySession = Readonly<Record<string, readonly string[]>>;

/**
 * The stored keys for this user: only arrays are kept, their string entries, the last 64. Text that
 * is not JSON, another user's record or another version counts as nothing stored.
 */
export function parseDismissed(text: string | null, principalID: string): DismissedBySession {
  if (!principalID || text === null) return {};
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return {};
  }
  if (!data || typeof data !== "object") return {};
  const record = data as { principalID?: unknown; version?: unknown; value?: unknown };
  if (record.principalID !== principalID || record.version !== VERSION) return {};
  if (!record.value || typeof record.value !== "object" || Array.isArray(record.value)) return {};
  const out: Record<string, string[]> = {};
  for (const [sessionId, keys] of Object.entries(record.value as Record<string, unknown>)) {
    if (!Array.isArray(keys)) continue;
    out[sessionId] = keys.filter((key): key is string => typeof key === "string").slice(-DISMISSED_PER_SESSION);
  }
  return out;
}

export function dismissedText(principalID: string, value: DismissedBySession): string {
  return JSON.stringify({ principalID, version: VERSION, value });
}

/** The map with one more key for the session (moved to the end when already there), the last 64 kept. */
export function withDismissed(value: DismissedBySession, sessionId: string, key: string): DismissedBySession {
  const keys = (value[sessionId] ?? []).filter((k) => k !== key);
  keys.push(key);
  return { ...value, [sessionId]: keys.slice(-DISMISSED_PER_SESSION) };
}

export function readDismissed(principalID: string, store: StorageAccess = localStore): DismissedBySession {
  if (!principalID) return {};
  return parseDismissed(store.read(dismissedAttachmentStatusKey(principalID)), principalID);
}

export function writeDismissed(
  principalID: string,
  value: DismissedBySession,
  store: StorageAccess = localStore,
): void {
  if (!principalID) return;
  store.write(dismissedAttachmentStatusKey(principalID), dismissedText(principalID, value));
}
