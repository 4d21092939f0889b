import type { ColumnDef } from "@tanstack/react-table";
import type { TFunction } from "i18next";
import { KeyRound, Pencil } from "lucide-react";
import { PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import type { Secret } from "../api/secret-records";
import { secretTime } from "../model/secret-form";

/** Date and time in the console locale with a 24-hour clock. */
export function formatSecretTime(ms: number, locale: string): string {
  return new Intl.DateTimeFormat(locale, {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  }).format(ms);
}

export function secretColumns(t: TFunction, locale: string, onEdit: (secret: Secret) => void): ColumnDef<Secret>[] {
  return [
    {
      id: "key",
      header: () => t("secrets.secretKeyLabel"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell icon={<KeyRound aria-hidden />}>{row.original.secret_key}</PrimaryCell>,
    },
    {
      id: "preview",
      header: () => t("secrets.previewColumn"),
      meta: { width: "secondary", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.value_preview || t("secrets.valueUnsetTitle"),
    },
    {
      id: "updated",
      header: () => t("common.updatedAt"),
      meta: { width: "timestamp" },
      cell: ({ row }) => {
        const time = secretTime(row.original);
        return time ? formatSecretTime(time, locale) : t("common.noRecord");
      },
    },
    {
      id: "description",
      header: () => t("secrets.editor.instructionsColumn"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.description || t("secrets.descriptionTitle"),
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => (
        <RowActions>
          <RowActionButton
            label={`${t("common.edit")} ${row.original.secret_key}`}
            icon={<Pencil />}
            onClick={() => onEdit(row.original)}
          />
        </RowActions>
      ),
    },
  ];
}
