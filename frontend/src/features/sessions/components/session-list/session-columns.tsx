// Columns of the session management table.
import { Link } from "react-router";
import { MessageSquare, Trash2 } from "lucide-react";
import type { ColumnDef } from "@orvane/business/data-table";
import { PrimaryCell, RowActionButton, RowActions } from "@orvane/business/data-table";
import { StatusBadge, type StatusTone } from "@orvane/business/ui/status-badge";
import { buttonClassName } from "@orvane/business/ui/button";
import { describeRuntimeStatus, normaliseRuntimeStatus } from "../../model/runtime-status";
import type { SessionRecord } from "../../model/session-record";
import { sessionDisplayName, sessionTypeLabel } from "../../model/session-ref";
import { useSessionRuntimeStore } from "../../use-session-runtime-store";

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** `updated_at` as local date and time (two-digit month, day, hour and minute, 24-hour); "-" when not set. */
export function formatUpdatedAt(value: number, locale: string): string {
  if (!(value > 0)) return "-";
  return new Intl.DateTimeFormat(locale, {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  }).format(new Date(value));
}

function SessionStatus({ session, t }: { session: SessionRecord; t: Translate }) {
  const stored = useSessionRuntimeStore((s) => s.runtimeStatusBySession[session.id]);
  const status = stored ?? normaliseRuntimeStatus(session.status);
  const descriptor = describeRuntimeStatus(status, t);
  const tone: StatusTone =
    status === "error"
      ? "error"
      : descriptor.tone === "active"
        ? "info"
        : descriptor.tone === "blocked"
          ? "warning"
          : descriptor.tone === "success"
            ? "success"
            : "neutral";
  return (
    <StatusBadge tone={tone} pulse={descriptor.active}>
      {descriptor.label}
    </StatusBadge>
  );
}

export function sessionColumns(
  t: Translate,
  locale: string,
  onDelete: (session: SessionRecord) => void,
): ColumnDef<SessionRecord>[] {
  return [
    {
      id: "name",
      header: () => t("common.name"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell>{sessionDisplayName(row.original, t) || t("common.unnamedSession")}</PrimaryCell>,
    },
    {
      id: "status",
      header: () => t("common.status"),
      cell: ({ row }) => <SessionStatus session={row.original} t={t} />,
    },
    {
      id: "type",
      header: () => t("sessionList.sessionType"),
      cell: ({ row }) => sessionTypeLabel(row.original, t),
    },
    {
      id: "updated",
      header: () => t("common.updatedAt"),
      meta: { width: "timestamp" },
      cell: ({ row }) => formatUpdatedAt(row.original.updated_at, locale),
    },
    {
      id: "goal",
      header: () => t("common.goal"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.goal.trim() || "—",
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => (
        <RowActions>
          <Link
            to={`/app/sessions?sessionId=${encodeURIComponent(row.original.id)}`}
            className={buttonClassName("ghost", "sm")}
            data-slot="open-chat"
          >
            <MessageSquare aria-hidden />
            {t("sessionList.openChat")}
          </Link>
          {row.original.can_delete && (
            <RowActionButton
              label={t("common.delete")}
              icon={<Trash2 />}
              variant="destructive"
              onClick={() => onDelete(row.original)}
            />
          )}
        </RowActions>
      ),
    },
  ];
}
