// GET /admin/resources/{area}/file and /download: files of the system resource areas.
import { consoleApi } from "../../../api/console-api";
import { downloadNameFallback, readDownload } from "../../../lib/file-download";
import { parseRecord } from "../../../validation/record";
import { filePreviewRecordSchema, type FileBytes, type FilePreviewRecord } from "../model/preview-record";
import { PREVIEW_MAX_BYTES } from "./preview-workspace-file";

export type SystemResourceArea = "skills" | "models" | "memory";

export async function previewSystemResource(area: SystemResourceArea, path: string): Promise<FilePreviewRecord> {
  const query = new URLSearchParams({ path, max_bytes: String(PREVIEW_MAX_BYTES) });
  return parseRecord(filePreviewRecordSchema, await consoleApi.requestJSON(`/admin/resources/${area}/file?${query}`));
}

export async function downloadSystemResource(area: SystemResourceArea, path: string): Promise<FileBytes> {
  const response = await consoleApi.requestRaw(`/admin/resources/${area}/download?${new URLSearchParams({ path })}`);
  return readDownload(response, downloadNameFallback(path));
}
