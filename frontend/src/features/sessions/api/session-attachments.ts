// GET /sessions/{id}/attachments, polled every 2 s while any is waiting or being processed.
import { useQuery } from "@tanstack/react-query";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { z } from "zod";
import { int, str } from "../wire-fields";

export const attachmentRecordSchema = z.object({
  file_id: z.string(),
  file_ref: str(),
  display_name: str(),
  filename: str(),
  kind: str(),
  media_type: str(),
  path: str(),
  processing_error: str(),
  source_hash: str(),
  size: int(),
  processing_status: z.preprocess(
    (v) => v ?? "pending",
    z.enum(["pending", "processing", "partial", "done", "failed", "too_large"]),
  ),
  budget: z
    .object({
      block_count: int(),
      csv_rows: int(),
      extracted_text_bytes: int(),
      markdown_bytes: int(),
      model_image_bytes: int(),
      sheet_count: int(),
    })
    .nullish()
    .catch(null),
  artifacts: z
    .preprocess(
      (v) => (Array.isArray(v) ? v : []),
      z.array(z.object({ artifact_type: str(), status: str() }).catch({ artifact_type: "", status: "" })),
    )
    .catch([]),
});
export type AttachmentRecord = z.infer<typeof attachmentRecordSchema>;

export function readAttachmentRecords(data: unknown): AttachmentRecord[] {
  if (!Array.isArray(data)) return [];
  return data.flatMap((item) => {
    const parsed = attachmentRecordSchema.safeParse(item);
    return parsed.success ? [parsed.data] : [];
  });
}

const busy = (records: AttachmentRecord[] | undefined) =>
  !!records?.some((r) => r.processing_status === "pending" || r.processing_status === "processing");

export function useSessionAttachments(sessionId: string, enabled: boolean) {
  return useQuery({
    queryKey: sessionQueryKeys.attachments(sessionId),
    queryFn: async () =>
      readAttachmentRecords(await consoleApi.requestJSON(`/sessions/${encodeURIComponent(sessionId)}/attachments`)),
    enabled,
    refetchInterval: (query) => (busy(query.state.data) ? 2000 : false),
  });
}
