// POST /sessions/{id}/file-refs/resolve
import { consoleApi } from "@orvane/business/api/console-api";
import { z } from "zod";
import { readAttachmentRecords, type AttachmentRecord } from "./session-attachments";

export async function resolveFileRefs(sessionId: string, refs: string[]): Promise<AttachmentRecord[]> {
  const data = await consoleApi.requestJSON(
    `/sessions/${encodeURIComponent(sessionId)}/file-refs/resolve`,
    { refs },
    "POST",
  );
  const parsed = z.object({ attachments: z.unknown() }).parse(data);
  return readAttachmentRecords(parsed.attachments);
}
