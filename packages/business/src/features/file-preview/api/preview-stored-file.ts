// GET /files/{id}/preview: the preview record of a stored file (session attachments).
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import { filePreviewRecordSchema, type FilePreviewRecord } from "../model/preview-record";
import { PREVIEW_MAX_BYTES } from "./preview-workspace-file";

export async function previewStoredFile(fileId: string, maxBytes = PREVIEW_MAX_BYTES): Promise<FilePreviewRecord> {
  const query = new URLSearchParams({ max_bytes: String(maxBytes) });
  const record = parseRecord(
    filePreviewRecordSchema,
    await consoleApi.requestJSON(`/files/${encodeURIComponent(fileId)}/preview?${query}`),
  );
  return { ...record, path: record.path || fileId };
}
