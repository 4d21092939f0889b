// POST /skills/{id}/files: writes one draft file, based on a known skill version.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { invalidateSkillList } from "./invalidate";
import { nullableSkillDetailSchema, skillPath, type SkillFileContent } from "./skill-records";

export interface WriteSkillFileInput {
  skillId: string;
  path: string;
  content: string;
  expectedVersion: number;
}

export async function writeSkillFile({ skillId, path, content, expectedVersion }: WriteSkillFileInput) {
  const body = { content, expected_version: expectedVersion, next_version: expectedVersion + 1, relative_path: path };
  return parseRecord(
    nullableSkillDetailSchema,
    await consoleApi.requestJSON(`${skillPath(skillId)}/files`, body, "POST"),
  );
}

/** Writes, then stores the returned detail and refreshes the list and that file. */
export function useWriteSkillFile() {
  const client = useQueryClient();
  return useCallback(
    async (input: WriteSkillFileInput) => {
      const detail = await writeSkillFile(input);
      void invalidateSkillList(client);
      if (detail) {
        client.setQueryData(consoleQueryKeys.skillDetail(input.skillId), detail);
        // The cached file holds what was just written, so reopening it shows this text at once.
        const fileKey = consoleQueryKeys.skillFilePreview(input.skillId, input.path);
        client.setQueryData<SkillFileContent>(fileKey, (old) =>
          old ? { ...old, text: input.content, truncated: false } : old,
        );
        void client.invalidateQueries({ queryKey: fileKey, refetchType: "none" });
      }
      return detail;
    },
    [client],
  );
}
