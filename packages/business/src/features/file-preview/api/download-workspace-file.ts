// GET /workspace/files/download: a workspace file's bytes, named by the answer.
import { consoleApi } from "../../../api/console-api";
import { downloadNameFallback, readDownload } from "../../../lib/file-download";
import type { FileBytes } from "../model/preview-record";

export async function downloadWorkspaceFile(path: string, signal?: AbortSignal): Promise<FileBytes> {
  const query = new URLSearchParams({ path });
  const response = await consoleApi.requestRaw(`/workspace/files/download?${query}`, undefined, "GET", signal);
  return readDownload(response, downloadNameFallback(path));
}
