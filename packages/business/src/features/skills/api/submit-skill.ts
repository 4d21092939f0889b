// POST /skills/{id}/submit: asks for the skill to be published in the public library.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { invalidateSessionLists, invalidateSkillList } from "./invalidate";
import { skillPath, submissionSchema } from "./skill-records";

export async function submitSkill(id: string) {
  return parseRecord(submissionSchema, await consoleApi.requestJSON(`${skillPath(id)}/submit`, undefined, "POST"));
}

export function useSubmitSkill() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: submitSkill,
    onSuccess: () =>
      Promise.all([
        invalidateSessionLists(client),
        invalidateSkillList(client),
        client.invalidateQueries({ queryKey: consoleQueryKeys.skillSubmissions("pending") }),
      ]),
  });
}
