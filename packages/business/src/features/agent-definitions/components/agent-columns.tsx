import type { ColumnDef } from "@tanstack/react-table";
import type { TFunction } from "i18next";
import { Brain, Copy, Pencil } from "lucide-react";
import { PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import { Badge } from "../../../ui/badge";
import type { AgentDefinition } from "../api/agent-records";
import { displayName, isPersonal } from "../model/agent-draft";

export function agentColumns(t: TFunction, onEdit: (def: AgentDefinition) => void): ColumnDef<AgentDefinition>[] {
  const name = (def: AgentDefinition) => displayName(def) ?? t("common.unnamedAgent");
  return [
    {
      id: "name",
      header: () => t("common.name"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell icon={<Brain aria-hidden />}>{name(row.original)}</PrimaryCell>,
    },
    {
      id: "scope",
      header: () => t("common.scope"),
      meta: { width: "compact" },
      cell: ({ row }) => (
        <Badge>{isPersonal(row.original) ? t("common.personal") : t("agentDefinitions.public")}</Badge>
      ),
    },
    {
      id: "description",
      header: () => t("common.description"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.current_role.role_brief || t("common.unsetAgentPrompt"),
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => {
        const personal = isPersonal(row.original);
        return (
          <RowActions>
            <RowActionButton
              label={personal ? t("common.edit") : t("agentDefinitions.copyAndEdit")}
              icon={personal ? <Pencil /> : <Copy />}
              onClick={() => onEdit(row.original)}
            />
          </RowActions>
        );
      },
    },
  ];
}
