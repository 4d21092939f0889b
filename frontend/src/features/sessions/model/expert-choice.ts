// The expert session dialog's rules: an expert's name and brief, the search, which expert is
// selected and the name a new session gets.
import type { AgentDefinition } from "@orvane/business/features/agent-definitions";

type Translate = (key: string, options?: Record<string, unknown>) => string;

export function expertName(expert: Pick<AgentDefinition, "id" | "current_role">, t: Translate): string {
  return expert.current_role.role_name.trim() || expert.id || t("common.unnamedAgent");
}

export function expertBrief(expert: Pick<AgentDefinition, "current_role">): string {
  return expert.current_role.role_brief.trim();
}

/** Experts whose name and brief, joined by a space and lower-cased, hold the trimmed lower-cased text. */
export function filterExperts<T extends Pick<AgentDefinition, "id" | "current_role">>(
  experts: readonly T[],
  search: string,
  t: Translate,
): T[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...experts];
  return experts.filter((expert) => `${expertName(expert, t)} ${expertBrief(expert)}`.toLowerCase().includes(needle));
}

/** The expert the user picked while it is still listed, else the first one. */
export function selectedExpert<T extends Pick<AgentDefinition, "id">>(
  listed: readonly T[],
  picked: string,
): T | undefined {
  return listed.find((expert) => expert.id === picked) ?? listed[0];
}

/** The name sent: the trimmed field, else "<expert> session" (else the fallback name). */
export function expertSessionName(
  field: string,
  expert: Pick<AgentDefinition, "id" | "current_role"> | undefined,
  t: Translate,
) {
  const typed = field.trim();
  if (typed) return typed;
  return expert
    ? t("sessionList.defaultSessionName", { name: expertName(expert, t) })
    : t("sessionList.sessionNameFallback");
}
