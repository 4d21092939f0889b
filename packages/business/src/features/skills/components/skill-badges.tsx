import { useTranslation } from "react-i18next";
import { Badge } from "../../../ui/feedback";
import { StatusBadge } from "../../../ui/status-badge";
import { canEdit, skillStatusLabel, summaryStatusLabel, type LabelTone } from "../model/skill-model";

function LabelBadge({ label }: { label: LabelTone }) {
  const { t } = useTranslation();
  return <StatusBadge tone={label.tone}>{label.key ? t(label.key) : label.raw}</StatusBadge>;
}

export const SkillStatusBadge = ({ status }: { status: string }) => <LabelBadge label={skillStatusLabel(status)} />;
export const SummaryStatusBadge = ({ status }: { status: string }) => <LabelBadge label={summaryStatusLabel(status)} />;

export function AccessBadge({ skill }: { skill: { allowed_actions: string[] } }) {
  const { t } = useTranslation();
  return <Badge>{canEdit(skill) ? t("adminSkills.accessEditable") : t("adminSkills.accessReadonly")}</Badge>;
}

/** The round badge holding a skill's icon text. */
export function SkillIcon({ icon }: { icon: string }) {
  return (
    <span
      aria-hidden
      className="flex size-7 shrink-0 items-center justify-center overflow-hidden rounded-full border border-zinc-200 bg-zinc-50 text-sm leading-none dark:border-zinc-700 dark:bg-zinc-900"
    >
      {Array.from(icon.trim()).slice(0, 2).join("")}
    </span>
  );
}
