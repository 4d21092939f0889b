// GET /skills/{id}/file and /download with source=public: the resource files of a skill.
import { consoleApi } from "../../../api/console-api";
import { downloadNameFallback, readDownload } from "../../../lib/file-download";
import { parseRecord } from "../../../validation/record";
import { filePreviewRecordSchema, type FileBytes, type FilePreviewRecord } from "../model/preview-record";
import { PREVIEW_MAX_BYTES } from "./preview-workspace-file";

const skillBase = (skillId: string) => `/skills/${encodeURIComponent(skillId)}`;

export async function previewSkillResource(skillId: string, path: string): Promise<FilePreviewRecord> {
  const query = new URLSearchParams({ path, max_bytes: String(PREVIEW_MAX_BYTES), source: "public" });
  return parseRecord(filePreviewRecordSchema, await consoleApi.requestJSON(`${skillBase(skillId)}/file?${query}`));
}

export async function downloadSkillResource(skillId: string, path: string): Promise<FileBytes> {
  const response = await consoleApi.requestRaw(
    `${skillBase(skillId)}/download?${new URLSearchParams({ path, source: "public" })}`,
  );
  return readDownload(response, downloadNameFallback(path));
}
