// POST /sessions/{id}/attachments (multipart, field "file")
import { consoleApi } from "@orvane/business/api/console-api";
import { z } from "zod";
import { int, str } from "../wire-fields";

export const uploadResultSchema = z.object({
  file_id: z.string(),
  filename: str(),
  kind: str(),
  media_type: str(),
  size: int(),
  file_ref: str(),
  path: str(),
  source_hash: str(),
});
export type UploadResult = z.infer<typeof uploadResultSchema>;

export async function uploadAttachment(sessionId: string, file: File): Promise<UploadResult> {
  const form = new FormData();
  form.append("file", file, file.name);
  return uploadResultSchema.parse(
    await consoleApi.requestForm(`/sessions/${encodeURIComponent(sessionId)}/attachments`, form),
  );
}
