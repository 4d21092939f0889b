// POST /skills/import: uploads a skill zip (multipart `file`, `overwrite`) and reports progress.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { uploadForm } from "../../../api/form-upload";
import { parseRecord } from "../../../validation/record";
import { invalidateSessionLists, invalidateSkillList } from "./invalidate";
import { importResultSchema } from "./skill-records";

export interface ZipImportInput {
  file: File;
  overwrite: boolean;
  /** 0..1 while the bytes go up */
  onProgress?: (fraction: number) => void;
}

export async function importSkillZip({ file, overwrite, onProgress }: ZipImportInput) {
  const form = new FormData();
  form.append("file", file, file.name);
  form.append("overwrite", overwrite ? "true" : "false");
  const payload = await uploadForm("/skills/import", form, {
    onProgress: ({ loaded, total }) => {
      if (total > 0) onProgress?.(loaded / total);
    },
  });
  onProgress?.(1);
  return parseRecord(importResultSchema, payload);
}

export function useImportSkillZip() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: importSkillZip,
    onSuccess: (result) =>
      result.overwrite_required
        ? undefined
        : Promise.all([invalidateSessionLists(client), invalidateSkillList(client)]),
  });
}
