import type { ColumnDef } from "@tanstack/react-table";
import { Check, X } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { DataTable, PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import { EmptyState } from "../../../ui/feedback";
import { StatusBadge, type StatusTone } from "../../../ui/status-badge";
import { Textarea } from "../../../ui/textarea";
import { useSubmissionList } from "../api/list-submissions";
import { useReviewSubmission } from "../api/review-submission";
import type { SkillSubmission } from "../api/skill-records";
import { ConfirmDialog } from "../../../ui/confirm-dialog";

const STATUS: Record<SkillSubmission["status"], [string, StatusTone]> = {
  approved: ["adminSkills.statusApproved", "success"],
  rejected: ["adminSkills.statusRejected", "error"],
  pending: ["adminSkills.statusPending", "warning"],
};

/** The administrator's tab of submissions waiting for review. */
export function SubmissionsTable() {
  const { t } = useTranslation();
  const list = useSubmissionList(true);
  const review = useReviewSubmission();
  const [reviewing, setReviewing] = useState<{ submission: SkillSubmission; approve: boolean } | null>(null);
  const [reason, setReason] = useState("");

  const columns = useMemo<ColumnDef<SkillSubmission>[]>(
    () => [
      {
        id: "name",
        header: () => t("common.name"),
        meta: { width: "primary" },
        cell: ({ row }) => <PrimaryCell>{row.original.skill_name || row.original.skill_id}</PrimaryCell>,
      },
      {
        id: "status",
        header: () => t("common.status"),
        cell: ({ row }) => {
          const [key, tone] = STATUS[row.original.status];
          return <StatusBadge tone={tone}>{t(key)}</StatusBadge>;
        },
      },
      {
        id: "version",
        header: () => t("adminSkills.versionColumn"),
        cell: ({ row }) => `v${row.original.submitted_version}`,
      },
      {
        id: "author",
        header: () => t("adminSkills.authorColumn"),
        meta: { width: "secondary", cellClassName: "font-mono text-xs", truncate: true },
        cell: ({ row }) => row.original.owner_user_id,
      },
      {
        id: "target",
        header: () => t("adminSkills.targetSkillColumn"),
        meta: { width: "reference", truncate: true },
        cell: ({ row }) => row.original.skill_id,
      },
      {
        id: "source",
        header: () => t("adminSkills.sourceSkillColumn"),
        meta: { width: "content", truncate: true },
        cell: ({ row }) => row.original.private_skill_id || "-",
      },
      {
        id: "actions",
        header: () => t("common.actions"),
        meta: { width: "actions", align: "right", sticky: "right" },
        cell: ({ row }) => (
          <RowActions>
            <RowActionButton
              label={t("adminSkills.actionReviewApprove")}
              icon={<Check aria-hidden />}
              disabled={review.isPending}
              onClick={() => setReviewing({ submission: row.original, approve: true })}
            />
            <RowActionButton
              label={t("adminSkills.actionReviewReject")}
              icon={<X aria-hidden />}
              variant="destructive"
              disabled={review.isPending}
              onClick={() => setReviewing({ submission: row.original, approve: false })}
            />
          </RowActions>
        ),
      },
    ],
    [t, review.isPending],
  );

  const close = () => {
    setReviewing(null);
    setReason("");
  };

  return (
    <>
      <DataTable<SkillSubmission>
        ariaLabel={t("adminSkills.submitApproval")}
        title={t("adminSkills.skillSubmittedApprovalDescription")}
        description={t("adminSkills.submissionReviewDescription")}
        columns={columns}
        data={list.data ?? []}
        getRowId={(submission) => submission.id}
        getRowProps={(submission) => ({ "data-submission-id": submission.id })}
        queryState={list}
        search={false}
        actions={null}
        emptyState={
          <EmptyState
            title={t("adminSkills.pendingTrialTitle")}
            description={t("adminSkills.skillSubmissionsPendingDescription")}
          />
        }
      />
      {reviewing ? (
        <ConfirmDialog
          open
          onOpenChange={(open) => (open ? undefined : close())}
          destructive={!reviewing.approve}
          title={reviewing.approve ? t("adminSkills.submitViaSkill") : t("adminSkills.rejectSkillSubmission")}
          description={`${t("adminSkills.approvalObjects")}${reviewing.submission.skill_id} · v${reviewing.submission.submitted_version}`}
          confirmLabel={reviewing.approve ? t("adminSkills.confirmed") : t("adminSkills.confirmRejection")}
          busy={review.isPending}
          onConfirm={() =>
            review.mutate(
              { submissionId: reviewing.submission.id, approve: reviewing.approve, rejectionReason: reason.trim() },
              {
                onSuccess: (result) => {
                  toast.success(
                    result.submission.status === "approved"
                      ? t("adminSkills.skillSubmissionPassedSuccess")
                      : t("adminSkills.skillSubmissionRejectedSuccess"),
                  );
                  close();
                },
                onError: (error) => toast.error(shownErrorText(error)),
              },
            )
          }
        >
          {reviewing.approve ? null : (
            <Textarea
              value={reason}
              onChange={(event) => setReason(event.target.value)}
              placeholder={t("adminSkills.fillReasonRejectionPlaceholder")}
            />
          )}
        </ConfirmDialog>
      ) : null}
    </>
  );
}
