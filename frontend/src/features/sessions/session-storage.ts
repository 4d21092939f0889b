// The signed-in user's stored session state in local storage: the session
// snapshot, the dismissed attachment notices and the "show tool calls" switch.
const SNAPSHOT_KEY_PREFIX = "orvane.web.sessions_snapshot.v2.";
const DISMISSED_ATTACHMENT_KEY_PREFIX = "orvane.web.sessions.dismissed_attachment_status.v1.";
const LEGACY_SNAPSHOT_KEY = "orvane.web.sessions_snapshot";
const LEGACY_DISMISSED_ATTACHMENT_KEY = "orvane.web.sessions.dismissed_attachment_status";
export const SHOW_TOOL_MESSAGES_KEY = "orvane.web.sessions.show_tool_messages";

export function sessionsSnapshotKey(principalID: string): string {
  return SNAPSHOT_KEY_PREFIX + encodeURIComponent(principalID);
}

export function dismissedAttachmentStatusKey(principalID: string): string {
  return DISMISSED_ATTACHMENT_KEY_PREFIX + encodeURIComponent(principalID);
}

function pageStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** Removes the user's stored session state (not the tool-message switch), and the older unsuffixed keys. */
export function clearStoredSessionState(principalID: string, storage: Storage | null = pageStorage()): void {
  if (!storage) return;
  const keys = [LEGACY_SNAPSHOT_KEY, LEGACY_DISMISSED_ATTACHMENT_KEY];
  if (principalID) keys.push(sessionsSnapshotKey(principalID), dismissedAttachmentStatusKey(principalID));
  for (const key of keys) {
    try {
      storage.removeItem(key);
    } catch {
      // a blocked storage keeps nothing to clear
    }
  }
}

/** The global "show tool calls" switch: on only when stored as "1". */
export function readShowToolMessages(storage: Storage | null = pageStorage()): boolean {
  try {
    return storage?.getItem(SHOW_TOOL_MESSAGES_KEY) === "1";
  } catch {
    return false;
  }
}

export function writeShowToolMessages(show: boolean, storage: Storage | null = pageStorage()): void {
  try {
    storage?.setItem(SHOW_TOOL_MESSAGES_KEY, show ? "1" : "0");
  } catch {
    // a full or blocked storage only loses the switch
  }
}
