// Pure rules of the skill list: versions, names, search text, ownership order, status labels and
// the actions a skill offers.
import type { StatusTone } from "../../../ui/status-badge";
import type { SkillRecord } from "../api/skill-records";

/** `meta.version` when it is a positive integer or a string of decimal digits; else 0. */
export function skillVersion(meta: Record<string, unknown> | undefined): number {
  const value = meta?.version;
  if (typeof value === "number") return Number.isSafeInteger(value) && value > 0 ? value : 0;
  if (typeof value === "string" && /^\d+$/.test(value.trim())) {
    const parsed = Number(value.trim());
    return Number.isSafeInteger(parsed) ? parsed : 0;
  }
  return 0;
}

/** The first non-blank of the card name and the skill id. */
export function skillDisplayName(skill: Pick<SkillRecord, "card" | "skill_id">): string {
  return [skill.card.name, skill.skill_id].map((part) => part.trim()).find((part) => part !== "") ?? "";
}

export function skillSearchText(skill: Pick<SkillRecord, "card" | "skill_id">): string {
  return [skill.card.name, skill.skill_id, skill.card.description]
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .join("\n")
    .toLowerCase();
}

export function isOwnSkill(skill: Pick<SkillRecord, "owner_user_id" | "source_path" | "allowed_actions">): boolean {
  return skill.owner_user_id !== "" || skill.source_path !== "" || skill.allowed_actions.includes("edit");
}

/** Own skills first; each group keeps the server's order. */
export function orderSkills<T extends Pick<SkillRecord, "owner_user_id" | "source_path" | "allowed_actions">>(
  skills: readonly T[],
): T[] {
  return [...skills.filter(isOwnSkill), ...skills.filter((skill) => !isOwnSkill(skill))];
}

export interface LabelTone {
  /** translation key, or null when `raw` is shown as is */
  key: string | null;
  raw: string;
  tone: StatusTone;
}

export function skillStatusLabel(status: string): LabelTone {
  const value = status.trim().toLowerCase();
  if (value === "draft") return { key: "workGroups.versionDraft", raw: status, tone: "warning" };
  if (value === "active" || value === "published") return { key: "common.active", raw: status, tone: "success" };
  if (value === "" || value === "available") return { key: "common.available", raw: status, tone: "success" };
  return { key: null, raw: status, tone: "neutral" };
}

export function summaryStatusLabel(status: string): LabelTone {
  if (status === "stale") return { key: "adminSkills.summaryRefreshing", raw: status, tone: "warning" };
  if (status === "unavailable") return { key: "adminSkills.summaryPending", raw: status, tone: "warning" };
  return { key: "adminSkills.summaryReady", raw: status, tone: "success" };
}

export const canEdit = (skill: Pick<SkillRecord, "allowed_actions">) => skill.allowed_actions.includes("edit");
export const isDraft = (skill: Pick<SkillRecord, "status">) => skill.status.trim().toLowerCase() === "draft";

export type SkillAction = "details" | "edit" | "export" | "publish" | "submit" | "delete";

/** The row actions a skill offers, in display order. */
export function skillActions(skill: Pick<SkillRecord, "allowed_actions" | "status" | "owner_user_id">): SkillAction[] {
  const actions: SkillAction[] = ["details"];
  const edit = canEdit(skill);
  if (edit) actions.push("edit");
  if (skill.allowed_actions.includes("export")) actions.push("export");
  if (edit && isDraft(skill)) actions.push("publish");
  if (edit && !isDraft(skill) && skill.owner_user_id !== "") actions.push("submit");
  if (skill.allowed_actions.includes("delete")) actions.push("delete");
  return actions;
}

/** Tree root of a skill's files: `source_path` without leading and trailing slashes. */
export function skillRoot(sourcePath: string): string {
  return sourcePath.replace(/^\/+|\/+$/g, "");
}

export const skillEditPath = (id: string, mode: "user" | "admin" = "user") =>
  `${mode === "admin" ? "/admin" : "/app"}/skills/${encodeURIComponent(id)}/edit`;
