// POST /workspace/uploads: one file into the uploads folder, with progress.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { z } from "zod";
import { uploadForm, type UploadProgress } from "../../../api/form-upload";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { integer, parseRecord, record, requiredText, text } from "../../../validation/record";

export const uploadResultSchema = record({
  file_id: requiredText(),
  file_ref: requiredText(),
  filename: requiredText(),
  path: requiredText(),
  media_type: text(),
  source_hash: text(),
  size: integer(),
});
export type UploadResult = z.output<typeof uploadResultSchema>;

export async function uploadWorkspaceFile(
  file: File,
  onProgress?: (progress: UploadProgress) => void,
): Promise<UploadResult> {
  const form = new FormData();
  form.append("file", file, file.name);
  return parseRecord(uploadResultSchema, await uploadForm("/workspace/uploads", form, { onProgress }));
}

/** Uploads and marks the listings of the top and of uploads stale. */
export function useUploadWorkspaceFile(includeHidden: boolean) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ file, onProgress }: { file: File; onProgress?: (progress: UploadProgress) => void }) =>
      uploadWorkspaceFile(file, onProgress),
    onSuccess: () =>
      Promise.all(
        [".", "uploads"].map((path) =>
          client.invalidateQueries({ queryKey: consoleQueryKeys.workspaceDirectory(path, includeHidden) }),
        ),
      ),
  });
}
