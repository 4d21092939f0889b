// POST /sessions/{id}/attachments/{fileId}/process: process an attachment again.
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { attachmentRecordSchema, type AttachmentRecord } from "./session-attachments";

export async function processAttachment(sessionId: string, fileId: string): Promise<AttachmentRecord> {
  const data = await consoleApi.requestJSON(
    `/sessions/${encodeURIComponent(sessionId)}/attachments/${encodeURIComponent(fileId)}/process`,
    {},
    "POST",
  );
  return z.object({ attachment: attachmentRecordSchema }).parse(data).attachment;
}
