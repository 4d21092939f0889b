// The server's preview record of a file (workspace files and stored files alike).
import { z } from "zod";
import { flag, integer, list, oneOf, record, text } from "../../../validation/record";

export const PREVIEW_KINDS = ["text", "html", "markdown", "image", "pdf", "docx", "spreadsheet", "binary"] as const;
export type PreviewKind = (typeof PREVIEW_KINDS)[number];

export const previewSheetSchema = record({
  name: text(),
  rows: list(
    z.array(
      z
        .string()
        .nullish()
        .transform((cell) => cell ?? ""),
    ),
  ),
});

export const filePreviewRecordSchema = record({
  name: text(),
  path: text(),
  media_type: text(),
  text: text(),
  size: integer(),
  updated_at: integer(),
  downloadable: flag(),
  truncated: flag(),
  preview_kind: oneOf(PREVIEW_KINDS),
  sheets: list(previewSheetSchema),
  file_id: text(),
});

export type FilePreviewRecord = z.output<typeof filePreviewRecordSchema>;
export type PreviewSheet = z.output<typeof previewSheetSchema>;

/** Bytes of a file with the name to save them under. */
export interface FileBytes {
  bytes: Blob;
  fileName: string;
}
