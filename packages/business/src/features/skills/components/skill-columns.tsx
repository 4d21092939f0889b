import type { ColumnDef } from "@tanstack/react-table";
import { ArrowUpFromLine, Download, Eye, Pencil, Send, Trash2 } from "lucide-react";
import type { TFunction } from "i18next";
import { PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import type { SkillRecord, SkillSummary } from "../api/skill-records";
import { skillActions, skillDisplayName, skillVersion, type SkillAction } from "../model/skill-model";
import { AccessBadge, SkillIcon, SkillStatusBadge, SummaryStatusBadge } from "./skill-badges";

export type SkillActionHandler = (action: SkillAction, skill: SkillRecord) => void;

const ICONS: Record<SkillAction, typeof Eye> = {
  details: Eye,
  edit: Pencil,
  export: Download,
  publish: ArrowUpFromLine,
  submit: Send,
  delete: Trash2,
};

function actionLabel(action: SkillAction, name: string, t: TFunction): string {
  switch (action) {
    case "details":
      return t("common.details");
    case "edit":
      return t("common.edit");
    case "export":
      return `${t("adminSkills.exportSkill")} ${name}`;
    case "publish":
      return `${t("adminSkills.publishPrivateLibrary")} ${name}`;
    case "submit":
      return `${t("adminSkills.submitPublicLibrary")} ${name}`;
    case "delete":
      return `${t("common.delete")} ${name}`;
  }
}

export function skillColumns(
  t: TFunction,
  onAction: SkillActionHandler,
  findSkill: (id: string) => SkillRecord | undefined,
): ColumnDef<SkillSummary>[] {
  return [
    {
      id: "name",
      header: () => t("common.name"),
      meta: { width: "primary" },
      cell: ({ row }) => (
        <PrimaryCell icon={<SkillIcon icon={row.original.card.icon} />}>{skillDisplayName(row.original)}</PrimaryCell>
      ),
    },
    {
      id: "version",
      header: () => t("adminSkills.versionColumn"),
      meta: { width: "compact" },
      cell: ({ row }) => `v${skillVersion(row.original.meta)}`,
    },
    {
      id: "status",
      header: () => t("common.status"),
      meta: { width: "compact" },
      cell: ({ row }) => <SkillStatusBadge status={row.original.status} />,
    },
    {
      id: "summary",
      header: () => t("adminSkills.summaryStatusColumn"),
      meta: { width: "compact" },
      cell: ({ row }) => <SummaryStatusBadge status={row.original.summary_status} />,
    },
    {
      id: "access",
      header: () => t("common.access"),
      meta: { width: "compact" },
      cell: ({ row }) => <AccessBadge skill={row.original} />,
    },
    {
      id: "description",
      header: () => t("common.description"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.card.description.trim() || t("adminSkills.description"),
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => {
        const skill = findSkill(row.original.skill_id);
        if (!skill) return null;
        const name = skillDisplayName(skill) || t("adminSkills.unnamedSkill");
        return (
          <RowActions>
            {skillActions(skill).map((action) => {
              const Icon = ICONS[action];
              return (
                <RowActionButton
                  key={action}
                  label={actionLabel(action, name, t)}
                  icon={<Icon aria-hidden />}
                  variant={action === "delete" ? "destructive" : "outline"}
                  onClick={() => onAction(action, skill)}
                />
              );
            })}
          </RowActions>
        );
      },
    },
  ];
}
