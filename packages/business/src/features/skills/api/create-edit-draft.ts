// POST /skills/{id}/edit-draft: copies a published skill into an edit draft.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { invalidateSkillDetail, invalidateSkillFiles, invalidateSkillList } from "./invalidate";
import { nullableSkillDetailSchema, skillPath } from "./skill-records";

export async function createEditDraft(id: string) {
  return parseRecord(
    nullableSkillDetailSchema,
    await consoleApi.requestJSON(`${skillPath(id)}/edit-draft`, undefined, "POST"),
  );
}

export function useCreateEditDraft() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: createEditDraft,
    onSuccess: async (detail, id) => {
      if (detail) client.setQueryData(consoleQueryKeys.skillDetail(id), detail);
      await Promise.all([
        invalidateSkillList(client),
        invalidateSkillDetail(client, id),
        invalidateSkillFiles(client, id),
      ]);
    },
  });
}
