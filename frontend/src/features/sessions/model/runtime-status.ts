// Runtime status of a session: normalising the server's words and the descriptor the workspace and
// the session list show.
import type { Translate } from "../timeline-node";

export type StatusTone = "active" | "blocked" | "success" | "idle";

export interface RuntimeStatusDescriptor {
  status: string;
  label: string;
  tone: StatusTone;
  active: boolean;
  blocking: boolean;
  needsUserAction: boolean;
}

/** "created", "done", "completed", "succeeded" read as idle; "failed" as error. */
export function normaliseRuntimeStatus(status: string): string {
  const value = status.trim();
  if (value === "created" || value === "done" || value === "completed" || value === "succeeded") return "idle";
  if (value === "failed") return "error";
  return value;
}

const FINAL = new Set(["idle", "done", "error", "interrupted", "archived", "finalizing", "finalized"]);
const SETTLED = new Set([...FINAL, "compressing", "waiting_pending", "waiting_approval"]);

export const isSettledStatus = (status: string) => SETTLED.has(status);
export const isFinalStatus = (status: string) => FINAL.has(status);
export const isRunningStatus = (status: string) => status === "running" || status === "guidance_queued";

const TABLE: Record<string, [key: string, tone: StatusTone, active: boolean, blocking: boolean, needsUser: boolean]> = {
  running: ["sessions.runtime.running", "active", true, false, false],
  guidance_queued: ["sessions.runtime.guidanceQueued", "active", true, false, false],
  compressing: ["sessions.runtime.compressing", "active", true, true, false],
  waiting_approval: ["sessions.runtime.waitingApproval", "blocked", false, true, true],
  waiting_pending: ["sessions.runtime.waitingPending", "blocked", false, true, true],
  finalizing: ["sessions.runtime.finalizing", "blocked", false, true, false],
  finalized: ["sessions.runtime.finalized", "success", false, true, false],
  archived: ["sessions.runtime.archived", "idle", false, true, false],
  paused: ["sessions.runtime.paused", "blocked", false, true, false],
  interrupted: ["sessions.runtime.interrupted", "idle", false, false, false],
  error: ["sessions.runtime.error", "idle", false, false, false],
  idle: ["sessions.runtime.idle", "idle", false, false, false],
  "": ["sessions.runtime.idle", "idle", false, false, false],
};

/** The descriptor of a (normalised) status; "interrupted" and "error" end a round and read as idle. */
export function describeRuntimeStatus(status: string, t: Translate): RuntimeStatusDescriptor {
  const row = TABLE[status];
  if (!row) return { status, label: status, tone: "idle", active: false, blocking: false, needsUserAction: false };
  const [key, tone, active, blocking, needsUserAction] = row;
  const shown = status === "interrupted" || status === "error" || status === "" ? "idle" : status;
  return { status: shown, label: t(key), tone, active, blocking, needsUserAction };
}

const LAST_ROUND: Record<string, string> = {
  done: "sessions.runtime.lastRoundDone",
  error: "sessions.runtime.lastRoundError",
  interrupted: "sessions.runtime.lastRoundInterrupted",
};

export function lastRoundLabel(lastRoundStatus: string, t: Translate): string {
  const key = LAST_ROUND[lastRoundStatus];
  return key ? t(key) : "";
}
