// POST /admin/skills/submissions/{id}/review: approve or reject a submission.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { invalidateSkillList } from "./invalidate";
import { reviewResultSchema } from "./skill-records";

export interface ReviewInput {
  submissionId: string;
  approve: boolean;
  rejectionReason?: string;
}

export async function reviewSubmission({ submissionId, approve, rejectionReason = "" }: ReviewInput) {
  const body = { approve, rejection_reason: approve ? "" : rejectionReason };
  return parseRecord(
    reviewResultSchema,
    await consoleApi.requestJSON(`/admin/skills/submissions/${encodeURIComponent(submissionId)}/review`, body, "POST"),
  );
}

export function useReviewSubmission() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: reviewSubmission,
    onSuccess: () =>
      Promise.all([
        invalidateSkillList(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.skillSubmissions("pending") }),
      ]),
  });
}
