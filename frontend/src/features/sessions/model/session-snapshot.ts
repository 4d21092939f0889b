// The signed-in user's last session list, kept so the workspace can show it at once after a reload.
import { z } from "zod";
import { localStore, type StorageAccess } from "@orvane/business/storage/local-storage";
import { sessionsSnapshotKey } from "../session-storage";
import { isRealSessionId, sessionRecordSchema, type SessionRecord } from "./session-record";

const SNAPSHOT_VERSION = 2;

const snapshotSchema = z.object({
  principalID: z.string(),
  version: z.literal(SNAPSHOT_VERSION),
  value: z.array(sessionRecordSchema),
});

/**
 * The sessions of a stored snapshot, or null when there is none for this user: no user signed in,
 * text that is not JSON, another user's or another version's snapshot, a missing value or one that
 * is not a list of session records. Sessions without a real id are dropped; nothing left is none.
 * A bad snapshot is ignored, never repaired.
 */
export function parseSessionSnapshot(text: string | null, principalID: string): SessionRecord[] | null {
  if (!principalID || text === null) return null;
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  const parsed = snapshotSchema.safeParse(data);
  if (!parsed.success || parsed.data.principalID !== principalID) return null;
  const sessions = parsed.data.value.filter((session) => isRealSessionId(session.id));
  return sessions.length > 0 ? sessions : null;
}

/** The stored form of a session list for this user. */
export function sessionSnapshotText(principalID: string, sessions: readonly SessionRecord[]): string {
  return JSON.stringify({ principalID, version: SNAPSHOT_VERSION, value: sessions });
}

export function readSessionSnapshot(principalID: string, store: StorageAccess = localStore): SessionRecord[] | null {
  if (!principalID) return null;
  return parseSessionSnapshot(store.read(sessionsSnapshotKey(principalID)), principalID);
}

/** Kept whenever the list holds sessions; an empty list leaves the last snapshot alone. */
export function writeSessionSnapshot(
  principalID: string,
  sessions: readonly SessionRecord[],
  store: StorageAccess = localStore,
): void {
  if (!principalID || sessions.length === 0) return;
  store.write(sessionsSnapshotKey(principalID), sessionSnapshotText(principalID, sessions));
}
