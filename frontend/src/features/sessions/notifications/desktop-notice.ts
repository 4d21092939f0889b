// When the agent needs the user or is done, and the window is not looked at, the desktop tells them.
// This is the pure part: which change of the open session's requests and status calls for a notice.

export type DesktopNoticeReason = "approval" | "question" | "finished";

/** What the workspace knows of the open session at one moment. */
export interface DesktopNoticeState {
  sessionId: string;
  /** the approval request the agent waits on (the same object while it is the same request) */
  approval: object | null;
  /** the question the agent waits on */
  question: object | null;
  running: boolean;
  /** the agent holds the run for the user (waiting for an approval or an answer) */
  waiting: boolean;
  /** the session's context is being compressed (by the run, or by the user's command) */
  compressing: boolean;
}

/**
 * `after` as the notice rules read it: a run that goes on into compressing its context has not
 * finished, so it counts as running until the compression ends. A compression that starts while no
 * run goes on (the user's own command) is not a run.
 */
export function followRun(before: DesktopNoticeState | null, after: DesktopNoticeState): DesktopNoticeState {
  const goesOn = !!before && before.sessionId === after.sessionId && before.running && after.compressing;
  return goesOn && !after.running ? { ...after, running: true } : after;
}

/** The requests last seen in each session, by their content: showing one again is no news. */
export type SeenRequests = Map<string, { approval?: string; question?: string }>;

const contentOf = (request: object | null) => (request ? JSON.stringify(request) : undefined);

/**
 * The reason to notify for the change from `before` to `after`, or null. A request that is already
 * there when the session is first seen (opened, switched to) is not news; a new one is, and so is the
 * end of a run that asks nothing of the user. `seen` remembers, across switches between sessions, the
 * requests each session has shown: one that comes back after the user returns to its session (loaded
 * again, as a new object) is not news either. A request that repeats the content of the one before it
 * is taken for the same request.
 */
export function desktopNoticeReason(
  before: DesktopNoticeState | null,
  after: DesktopNoticeState,
  seen: SeenRequests = new Map(),
): DesktopNoticeReason | null {
  const known = seen.get(after.sessionId) ?? {};
  const approval = contentOf(after.approval);
  const question = contentOf(after.question);
  seen.set(after.sessionId, { approval: approval ?? known.approval, question: question ?? known.question });
  if (!before || before.sessionId !== after.sessionId) return null;
  if (approval && approval !== contentOf(before.approval) && approval !== known.approval) return "approval";
  if (question && question !== contentOf(before.question) && question !== known.question) return "question";
  // A run that stops to wait for the user has not finished: its request may arrive a moment after
  // the status says so, and that request is the notice.
  if (before.running && !after.running && !after.waiting && !after.approval && !after.question) return "finished";
  return null;
}

/** The notice's tag: one notice per session, a newer one replaces the older. */
export const desktopNoticeTag = (sessionId: string) => `orvane-session:${sessionId}`;
