// The composer dock's sections: which are shown, in what order, the dock's tone, the plan's task
// order and colours, and the attachment notices still worth showing.
import type { AttachmentRecord } from "../api/session-attachments";

export type DockSection = "notices" | "requests" | "attachments" | "plan" | "guidance";
export type DockTone = "error" | "active" | "idle";

export interface DockNoticeInput {
  tone: string;
  active: boolean;
  fading: boolean;
}

export interface DockInput {
  notices: readonly DockNoticeInput[];
  hasApproval: boolean;
  /** a pending request that is shown (kind "approval" is not) */
  hasPending: boolean;
  attachments: readonly Pick<AttachmentRecord, "processing_status">[];
  plan: { status: string } | null;
  guidanceCount: number;
}

/** The sections with content, top to bottom. */
export function dockSections(input: DockInput): DockSection[] {
  const sections: DockSection[] = [];
  if (input.notices.length > 0) sections.push("notices");
  if (input.hasApproval || input.hasPending) sections.push("requests");
  if (input.attachments.length > 0) sections.push("attachments");
  if (input.plan) sections.push("plan");
  if (input.guidanceCount > 0) sections.push("guidance");
  return sections;
}

const ACTIVE_PLAN = new Set(["active", "waiting", "paused"]);
export const planIsActive = (status: string) => ACTIVE_PLAN.has(status);
const attachmentActive = (status: string) => status === "pending" || status === "processing";
const attachmentFailed = (status: string) => status === "failed" || status === "too_large";

/** Error when any section has it, else active when any section is active. */
export function dockTone(input: DockInput): DockTone {
  const error =
    input.notices.some((n) => n.tone === "error") ||
    input.attachments.some((a) => attachmentFailed(a.processing_status)) ||
    input.plan?.status === "failed";
  if (error) return "error";
  const active =
    input.notices.some((n) => n.active) ||
    input.attachments.some((a) => attachmentActive(a.processing_status)) ||
    (!!input.plan && planIsActive(input.plan.status));
  return active ? "active" : "idle";
}

/** The whole dock fades when its only section is a notice that is about to go. */
export function dockFading(input: DockInput): boolean {
  const sections = dockSections(input);
  return sections.length === 1 && sections[0] === "notices" && input.notices.every((n) => n.fading);
}

/* ------------------------------------------------------------------ plan */

export interface PlanTask {
  id: string;
  title: string;
  objective: string;
  order: number;
  status: string;
}

export function sortTasks<T extends Pick<PlanTask, "id" | "order">>(tasks: readonly T[]): T[] {
  return [...tasks].sort((a, b) => a.order - b.order || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

export type Colour = "success" | "warning" | "error" | "info" | "muted";

export function planStatusColour(status: string): Colour {
  if (status === "done") return "success";
  if (status === "paused") return "warning";
  if (status === "failed" || status === "canceled") return "error";
  return "muted";
}

export function taskDotColour(status: string): Colour {
  if (status === "running") return "info";
  if (status === "done") return "success";
  if (status === "paused") return "warning";
  if (status === "failed" || status === "canceled") return "error";
  return "muted";
}

const PLAN_STATUS_KEYS: Record<string, string> = {
  active: "sessions.plan.statusActive",
  waiting: "sessions.plan.statusWaiting",
  paused: "sessions.plan.statusPaused",
  done: "sessions.plan.statusDone",
  failed: "sessions.plan.statusFailed",
  canceled: "sessions.plan.statusCanceled",
};
const TASK_STATUS_KEYS: Record<string, string> = {
  created: "sessions.plan.taskStatusCreated",
  running: "sessions.plan.taskStatusRunning",
  paused: "sessions.plan.taskStatusPaused",
  done: "sessions.plan.taskStatusDone",
  failed: "sessions.plan.taskStatusFailed",
  canceled: "sessions.plan.taskStatusCanceled",
};

/** A known status's key, or null: other values are shown as they are. */
export const planStatusKey = (status: string): string | null => PLAN_STATUS_KEYS[status] ?? null;
export const taskStatusKey = (status: string): string | null => TASK_STATUS_KEYS[status] ?? null;
export const taskTitle = (task: Pick<PlanTask, "id" | "title" | "objective">) =>
  task.title || task.objective || task.id;

/* ----------------------------------------------------------- attachments */

/** The attachment notices to show: not done and not dismissed. */
export function attachmentNotices<T extends AttachmentRecord>(
  sessionId: string,
  records: readonly T[],
  dismissed: ReadonlySet<string>,
): T[] {
  return records.filter(
    (record) => record.processing_status !== "done" && !dismissed.has(attachmentNoticeKey(sessionId, record)),
  );
}

/** A notice's key: it returns when the file, its source or its processing state changes. */
export function attachmentNoticeKey(
  sessionId: string,
  record: Pick<AttachmentRecord, "file_id" | "source_hash" | "processing_status" | "processing_error">,
): string {
  return [sessionId, record.file_id, record.source_hash, record.processing_status, record.processing_error].join("|");
}

/** Which count the attachment header shows. */
export function attachmentCountLabel(
  records: readonly Pick<AttachmentRecord, "processing_status">[],
  refreshing: boolean,
): { key: string; count: number } {
  const active = records.filter((r) => attachmentActive(r.processing_status)).length;
  if (active > 0) return { key: "sessions.attachments.activeCount", count: active };
  if (refreshing) return { key: "sessions.attachments.refreshing", count: records.length };
  return { key: "sessions.attachments.attachmentCount", count: records.length };
}

/** Statuses whose chip offers reprocessing and closing. */
export const attachmentActionable = (status: string) =>
  status === "pending" || status === "failed" || status === "too_large";
export { attachmentActive, attachmentFailed };
