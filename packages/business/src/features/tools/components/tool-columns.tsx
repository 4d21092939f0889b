import type { ColumnDef } from "@tanstack/react-table";
import type { TFunction } from "i18next";
import { Boxes, Eye, Trash2 } from "lucide-react";
import { PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import type { Tool } from "../api/tool-records";
import { toolDisplayName } from "../model/tool-model";
import { AvailabilityBadge } from "./tool-badges";

export interface ToolRowActions {
  onDetails: (tool: Tool) => void;
  onRemove: (tool: Tool) => void;
  /** the tool being removed, "" when none; every remove button waits while one runs */
  removing: string;
}

export function toolColumns(t: TFunction, actions: ToolRowActions): ColumnDef<Tool>[] {
  const name = (tool: Tool) => toolDisplayName(tool) || t("adminTools.unknownToolTitle");
  return [
    {
      id: "name",
      header: () => t("common.name"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell icon={<Boxes aria-hidden />}>{name(row.original)}</PrimaryCell>,
    },
    {
      id: "status",
      header: () => t("common.status"),
      meta: { width: "compact" },
      cell: ({ row }) => <AvailabilityBadge tool={row.original} />,
    },
    {
      id: "summary",
      header: () => t("common.description"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.summary || t("common.noDescription"),
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => (
        <RowActions>
          <RowActionButton label={t("common.details")} icon={<Eye />} onClick={() => actions.onDetails(row.original)} />
          {row.original.cleanup_allowed ? (
            <RowActionButton
              label={t("adminTools.cleanupUnavailableToolAria", { name: name(row.original) })}
              icon={<Trash2 />}
              variant="destructive"
              disabled={actions.removing !== ""}
              onClick={() => actions.onRemove(row.original)}
            />
          ) : null}
        </RowActions>
      ),
    },
  ];
}
