// POST /skills/import-url: imports a skill from a SKILL.md link.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import { invalidateSessionLists, invalidateSkillList } from "./invalidate";
import { importResultSchema } from "./skill-records";

export async function importSkillURL(input: { url: string; overwrite: boolean }) {
  return parseRecord(
    importResultSchema,
    await consoleApi.requestJSON("/skills/import-url", { overwrite: input.overwrite, url: input.url }, "POST"),
  );
}

export function useImportSkillURL() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: importSkillURL,
    onSuccess: (result) =>
      result.overwrite_required
        ? undefined
        : Promise.all([invalidateSessionLists(client), invalidateSkillList(client)]),
  });
}
