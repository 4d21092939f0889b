// The language of a signed-in page follows the user's preference, so the page waits for that read
// before it shows anything. With a stored sign-in the read can start with the page's script instead
// of after the route's checks and the first render: started here, handed to the first reader.
import { authService } from "../../../auth/auth-service";
import { fetchUserPreference, type UserPreference } from "./user-preference";

let started: Promise<UserPreference> | null = null;
// Only the page's first read is taken ahead: once anyone has read, a later start would hand a
// stale answer to a later reader (one that reads before it writes).
let readBefore = false;

// A read started for one sign-in is never handed to a reader after a sign-in, sign-out or expiry.
authService.subscribe(() => {
  started = null;
});

/**
 * Starts reading the signed-in user's preference, unless it has been read already (the request
 * waits for a valid access token like every signed-in call, so a renewal still comes first). Its
 * failure is the reader's to handle.
 */
export function startUserPreferenceRead(): void {
  if (readBefore) return;
  const read = fetchUserPreference();
  read.catch(() => undefined);
  started = read;
}

/** The read started ahead, once, when there is one; otherwise a new read. */
export function readUserPreference(): Promise<UserPreference> {
  const read = started ?? fetchUserPreference();
  started = null;
  readBefore = true;
  return read;
}
