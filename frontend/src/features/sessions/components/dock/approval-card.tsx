// The approval card: what the agent wants to run, a link to its ticket, and Approve / Reject.
import { ChevronRight } from "lucide-react";
import type { ReactNode } from "react";
import { Link } from "react-router";
import { APPROVALS_PATH, approvalTicketPath } from "@orvane/business/features/approvals";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { isMountedPath } from "@orvane/business/manifest/mounted-routes";
import { Button } from "@orvane/business/ui/button";
import type { ApprovalRequest } from "../../channel-protocol";
import { approvalRows, approvalSummary } from "../../model/dock-approval";

export function ApprovalCard({
  request,
  disabled,
  onAnswer,
}: {
  request: ApprovalRequest;
  disabled: boolean;
  onAnswer: (decision: "approve" | "reject") => void;
}) {
  const { t } = useConsoleLocale();
  const rows = approvalRows(request, t);
  const ticketPath = approvalTicketPath({ approvalId: request.approval_id, approvalRef: request.approval_ref });
  // Only when this build has the approvals page.
  const ticketHref = ticketPath && isMountedPath(APPROVALS_PATH) ? ticketPath : null;
  return (
    <section
      data-slot="approval-card"
      aria-label={t("approvalRequest.toolExecutionApproval")}
      className="rounded-lg border border-amber-300 bg-white dark:border-amber-700 dark:bg-zinc-950"
    >
      <div className="max-h-[min(62vh,36rem)] overflow-y-auto p-3">
        <div className="flex items-start gap-2">
          <h3 className="mr-auto font-semibold text-zinc-900 dark:text-zinc-100">
            {t("approvalRequest.toolExecutionApproval")}
          </h3>
          {ticketHref ? (
            <Link
              to={ticketHref}
              data-slot="approval-ticket-link"
              className="inline-flex shrink-0 items-center gap-1 text-xs font-medium text-sky-700 underline-offset-2 hover:underline focus-visible:underline focus-visible:outline-none dark:text-sky-400"
            >
              {t("approvalRequest.viewTicket")}
              <ChevronRight aria-hidden className="size-3" />
            </Link>
          ) : null}
        </div>
        <p className="mt-1 text-zinc-600 dark:text-zinc-300">{approvalSummary(request, t)}</p>
        {rows.length > 0 && (
          <dl className="mt-2 flex flex-col gap-1 text-xs">
            {rows.map((row) => (
              <Row key={row.labelKey} label={t(row.labelKey)} pre={row.pre}>
                {row.value}
              </Row>
            ))}
          </dl>
        )}
      </div>
      <div className="flex flex-wrap items-center justify-end gap-2 border-t border-zinc-100 px-3 py-2 dark:border-zinc-800">
        <p className="mr-auto text-xs text-zinc-500 dark:text-zinc-400">
          {t("approvalRequest.approvalRoundToolExecutionResumed")}
        </p>
        <Button size="sm" variant="outline" disabled={disabled} onClick={() => onAnswer("reject")}>
          {t("approvalRequest.disagree")}
        </Button>
        <Button size="sm" disabled={disabled} onClick={() => onAnswer("approve")}>
          {t("approvalRequest.agree")}
        </Button>
      </div>
    </section>
  );
}

function Row({ label, pre, children }: { label: string; pre: boolean; children: ReactNode }) {
  return (
    <div className={pre ? "flex flex-col gap-0.5" : "flex gap-0"}>
      <dt className="shrink-0 font-medium text-zinc-700 dark:text-zinc-300">{label}：</dt>
      {pre ? (
        <dd className="overflow-x-auto rounded bg-zinc-100 p-2 font-mono whitespace-pre-wrap text-zinc-800 dark:bg-zinc-900 dark:text-zinc-200">
          {children}
        </dd>
      ) : (
        <dd className="min-w-0 break-words text-zinc-700 dark:text-zinc-300">{children}</dd>
      )}
    </div>
  );
}
