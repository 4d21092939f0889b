// GET /workspace/files/preview: the preview record of a workspace file.
import { queryOptions } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { filePreviewRecordSchema, type FilePreviewRecord } from "../model/preview-record";

export const PREVIEW_MAX_BYTES = 262_144;
export const PREVIEW_STALE_MS = 30_000;

export async function previewWorkspaceFile(path: string, maxBytes = PREVIEW_MAX_BYTES): Promise<FilePreviewRecord> {
  const query = new URLSearchParams({ path, max_bytes: String(maxBytes) });
  return parseRecord(filePreviewRecordSchema, await consoleApi.requestJSON(`/workspace/files/preview?${query}`));
}

export function workspaceFilePreviewQuery(path: string) {
  return queryOptions({
    queryKey: consoleQueryKeys.workspaceFilePreview(path),
    queryFn: () => previewWorkspaceFile(path),
    enabled: path !== "",
    staleTime: PREVIEW_STALE_MS,
  });
}
