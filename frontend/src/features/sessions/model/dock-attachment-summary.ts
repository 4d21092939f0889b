// The tooltip of an attachment chip in the dock: name, size, kind, status, error, budget and
// finished artifacts, joined by " · ".
import { formatFileSize } from "./composer-rules";

export interface AttachmentBudget {
  block_count?: number;
  sheet_count?: number;
  csv_rows?: number;
  markdown_bytes?: number;
  extracted_text_bytes?: number;
  model_image_bytes?: number;
}

export interface SummaryRecord {
  file_id: string;
  filename: string;
  display_name: string;
  kind: string;
  size: number;
  processing_status: string;
  processing_error: string;
  budget?: AttachmentBudget | null;
  artifacts?: readonly { artifact_type: string; status: string }[];
}

type T = (key: string, options?: Record<string, unknown>) => string;

const KIND_NAMES: Record<string, string> = {
  excel: "Excel",
  pdf: "PDF",
  word: "Word",
  presentation: "PowerPoint",
  html: "HTML",
};
const KIND_KEYS: Record<string, string> = {
  image: "sessions.attachments.image",
  text: "sessions.attachments.textType",
};
const ARTIFACT_NAMES: Record<string, string> = {
  workbook_manifest: "workbook",
  sqlite_import_plan: "sqlite plan",
  sqlite_import_result: "sqlite import",
  csv: "csv",
};

export const attachmentName = (record: Pick<SummaryRecord, "display_name" | "filename" | "file_id">) =>
  record.display_name || record.filename || record.file_id;

export function attachmentSummary(record: SummaryRecord, statusLabel: string, t: T): string {
  const parts: string[] = [attachmentName(record), formatFileSize(record.size)];
  parts.push(KIND_NAMES[record.kind] ?? t(KIND_KEYS[record.kind] ?? "sessions.attachments.file"));
  parts.push(statusLabel);
  if (record.processing_error) parts.push(record.processing_error);
  const budget = record.budget ?? {};
  const positive = (n: number | undefined): n is number => typeof n === "number" && n > 0;
  if (positive(budget.block_count)) parts.push(`${budget.block_count} blocks`);
  if (positive(budget.sheet_count)) parts.push(`${budget.sheet_count} sheets`);
  if (positive(budget.csv_rows)) parts.push(`${budget.csv_rows} rows`);
  if (positive(budget.markdown_bytes)) parts.push(`MD ${formatFileSize(budget.markdown_bytes)}`);
  if (positive(budget.extracted_text_bytes)) parts.push(`text ${formatFileSize(budget.extracted_text_bytes)}`);
  if (positive(budget.model_image_bytes)) parts.push(`LLM ${formatFileSize(budget.model_image_bytes)}`);
  const artifacts = (record.artifacts ?? [])
    .filter((a) => a.status === "done" || a.status === "partial")
    .slice(0, 5)
    .map((a) => ARTIFACT_NAMES[a.artifact_type] ?? a.artifact_type);
  parts.push(...artifacts);
  return parts.filter(Boolean).join(" · ");
}
