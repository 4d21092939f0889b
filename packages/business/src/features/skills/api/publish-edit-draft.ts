// POST /skills/{id}/edit-draft/publish: the draft goes back into my private library.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import { invalidateSessionLists, invalidateSkillDetail, invalidateSkillFiles, invalidateSkillList } from "./invalidate";
import { nullableSkillDetailSchema, skillPath } from "./skill-records";

export async function publishEditDraft(id: string) {
  return parseRecord(
    nullableSkillDetailSchema,
    await consoleApi.requestJSON(`${skillPath(id)}/edit-draft/publish`, undefined, "POST"),
  );
}

export function usePublishEditDraft() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: publishEditDraft,
    onSuccess: (_detail, id) =>
      Promise.all([
        invalidateSessionLists(client),
        invalidateSkillList(client),
        invalidateSkillDetail(client, id),
        invalidateSkillFiles(client, id),
      ]),
  });
}
