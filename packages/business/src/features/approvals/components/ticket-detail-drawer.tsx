import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import type { ApprovalTicket } from "../api/approval-records";
import { sessionReference, ticketSummary, ticketToolLabel } from "../model/tickets";
import { TicketStatusBadge } from "./ticket-badges";

export interface TicketDetailDrawerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  ticket: ApprovalTicket | undefined;
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <dt className="text-xs font-medium text-zinc-500 dark:text-zinc-400">{label}</dt>
      <dd className="text-sm break-words text-zinc-900 dark:text-zinc-100">{children}</dd>
    </div>
  );
}

/** One ticket: what it asks, for which session, the release granted and its constraints. */
export function TicketDetailDrawer({ open, onOpenChange, ticket }: TicketDetailDrawerProps) {
  const { t } = useTranslation();
  const summary = ticket ? ticketSummary(ticket) : "";
  const title = ticket
    ? ticketToolLabel(ticket) || t("approval.approvalDetailsTitle")
    : t("approval.approvalDetailsTitle");
  const detail = ticket?.preview.detail.trim() ?? "";
  const joined = (values: string[]) => (values.length ? values.join("、") : t("approval.none"));
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup
          data-testid="approval-detail-drawer"
          className="fixed top-0 right-0 z-40 flex h-full w-[min(100vw,34rem)] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
            <div className="flex min-w-0 flex-1 flex-col gap-1">
              <div className="flex items-center gap-2">
                <Dialog.Title className="truncate text-base font-semibold text-zinc-900 dark:text-zinc-50">
                  {title}
                </Dialog.Title>
                {ticket ? (
                  <TicketStatusBadge status={ticket.status} />
                ) : (
                  <span className="text-xs text-zinc-500">{t("common.notSelected")}</span>
                )}
              </div>
              <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                {summary || t("approval.additionalStatementIntentApprovalTitle")}
              </Dialog.Description>
            </div>
            <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={t("common.close")} />}>
              <X aria-hidden />
            </Dialog.Close>
          </header>
          <div className="min-h-0 flex-1 overflow-auto px-5 py-4">
            {ticket ? (
              <dl className="flex flex-col gap-4">
                <Field label={t("approval.content")}>
                  <span>{summary || t("approval.defaultSummary")}</span>
                  {detail && detail !== summary ? (
                    <pre className="mt-2 rounded-md bg-zinc-100 p-2 font-mono text-xs whitespace-pre-wrap dark:bg-zinc-900">
                      {detail}
                    </pre>
                  ) : null}
                </Field>
                <Field label={t("approval.sessionColumn")}>
                  <span className="font-mono text-xs">{sessionReference(ticket.session_id)}</span>
                </Field>
                <Field label={t("approval.releaseRange")}>{ticket.decision_scope || t("approval.undecided")}</Field>
                <section className="flex flex-col gap-2">
                  <h3 className="text-sm font-semibold text-zinc-900 dark:text-zinc-100">
                    {t("approval.risksResources")}
                  </h3>
                  <Field label={t("approval.riskLevel")}>{ticket.risk || t("approval.riskUnspecified")}</Field>
                  <Field label={t("approval.resourceConstraints")}>{joined(ticket.resources)}</Field>
                  <Field label={t("approval.hostWhitelist")}>{joined(ticket.host_allow)}</Field>
                </section>
              </dl>
            ) : (
              <EmptyState
                title={t("approval.approvalDescription")}
                description={t("approval.approvalViewDetailsDescription")}
              />
            )}
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
