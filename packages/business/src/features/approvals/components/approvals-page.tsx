import { Eye, Info, RefreshCw, ShieldCheck } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useSearchParams } from "react-router";
import {
  DataTable,
  DataTableActions,
  PrimaryCell,
  RowActionButton,
  RowActions,
  type ColumnDef,
} from "../../../data-table";
import { Alert } from "../../../ui/alert";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import type { ApprovalTicket } from "../api/approval-records";
import { useApprovalList } from "../api/list-approvals";
import { findLinkedTicket, ticketLinkFromAddress } from "../model/ticket-link";
import { sessionReference, ticketSummary, ticketToolLabel } from "../model/tickets";
import { TicketRiskBadge, TicketStatusBadge } from "./ticket-badges";
import { TicketDetailDrawer } from "./ticket-detail-drawer";

/**
 * The register of approval tickets; they are decided in the session that raised them. An address
 * naming a ticket (a session's approval request links here) opens that ticket's details as soon as
 * the list holds it, and says so when the list has no such ticket.
 */
export function ApprovalsPage() {
  const { t } = useTranslation();
  const list = useApprovalList();
  const [selectedId, setSelectedId] = useState("");
  const [drawerOpen, setDrawerOpen] = useState(false);
  const rows = useMemo(() => list.data ?? [], [list.data]);
  const selected = rows.find((ticket) => ticket.id === selectedId);

  const [searchParams] = useSearchParams();
  const linkKey = searchParams.toString();
  const link = useMemo(() => ticketLinkFromAddress(new URLSearchParams(linkKey)), [linkKey]);
  const linked = link && list.data ? findLinkedTicket(list.data, link) : undefined;
  // The address whose ticket was opened: opened once, so closing the drawer or a refresh keeps it closed.
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  useEffect(() => {
    if (!linked || openedFor === linkKey) return;
    setOpenedFor(linkKey);
    setSelectedId(linked.id);
    setDrawerOpen(true);
  }, [linked, linkKey, openedFor]);
  const linkMissing = link !== null && list.data !== undefined && !linked && openedFor !== linkKey;

  const columns = useMemo<ColumnDef<ApprovalTicket>[]>(
    () => [
      {
        id: "tool",
        header: () => t("common.tools"),
        meta: { width: "primary" },
        cell: ({ row }) => (
          <PrimaryCell icon={<ShieldCheck aria-hidden />}>
            {ticketToolLabel(row.original) || t("approval.defaultIntent")}
          </PrimaryCell>
        ),
      },
      {
        id: "status",
        header: () => t("common.status"),
        cell: ({ row }) => <TicketStatusBadge status={row.original.status} />,
      },
      {
        id: "risk",
        header: () => t("adminApprovalPolicy.risk"),
        cell: ({ row }) => <TicketRiskBadge risk={row.original.risk} />,
      },
      {
        id: "session",
        header: () => t("approval.sessionColumn"),
        meta: { width: "reference", cellClassName: "font-mono text-xs" },
        cell: ({ row }) => sessionReference(row.original.session_id),
      },
      {
        id: "content",
        header: () => t("approval.content"),
        meta: { width: "content", tone: "muted", truncate: true },
        cell: ({ row }) => ticketSummary(row.original) || t("approval.defaultSummary"),
      },
      {
        id: "actions",
        header: () => t("common.actions"),
        meta: { width: "actions", align: "right", sticky: "right" },
        cell: ({ row }) => (
          <RowActions>
            <RowActionButton
              label={t("common.details")}
              icon={<Eye />}
              onClick={() => {
                setSelectedId(row.original.id);
                setDrawerOpen(true);
              }}
            />
          </RowActions>
        ),
      },
    ],
    [t],
  );

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="approvals-page">
      {linkMissing ? (
        <Alert icon={<Info aria-hidden />} data-testid="approval-link-missing">
          {t("approval.linkedTicketNotFound")}
        </Alert>
      ) : null}
      <DataTable<ApprovalTicket>
        ariaLabel={t("menu.approvals")}
        title={t("menu.approvals")}
        columns={columns}
        data={rows}
        getRowId={(ticket) => ticket.id}
        getRowProps={(ticket) => ({
          "data-approval-id": ticket.id,
          "data-state": drawerOpen && ticket.id === selectedId ? "selected" : undefined,
        })}
        queryState={{ isError: list.isError, error: list.error, isPending: list.isPending, refetch: list.refetch }}
        virtualRows={{ rowHeight: 48 }}
        emptyState={<EmptyState title={t("approval.emptyTitle")} description={t("approval.emptyDescription")} />}
        actions={
          <DataTableActions
            commands={
              <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                <RefreshCw aria-hidden className={list.isFetching ? "animate-spin" : undefined} />
                {t("common.refresh")}
              </Button>
            }
          />
        }
      />
      {rows.length > 0 ? <TicketDetailDrawer open={drawerOpen} onOpenChange={setDrawerOpen} ticket={selected} /> : null}
    </div>
  );
}
