// GET /files/{id}/content: a stored file's bytes.
import { consoleApi } from "../../../api/console-api";
import { readDownload } from "../../../lib/file-download";
import type { FileBytes } from "../model/preview-record";

export async function downloadStoredFile(fileId: string): Promise<FileBytes> {
  const response = await consoleApi.requestRaw(`/files/${encodeURIComponent(fileId)}/content`);
  return readDownload(response, "download");
}
