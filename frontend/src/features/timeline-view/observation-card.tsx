// A tool's structured result: header with icon, title and status; then rows,
// details, the error box, the files it names and its summary.
import { AlertTriangle, FileSearch, FileText, Globe, Puzzle, Terminal, XCircle, type LucideIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { ObservationRecord, PreviewPath } from "@/features/sessions";
import { cn } from "@orvane/business/ui/cn";
import { FileLink } from "./file-link";
import {
  observationDetails,
  observationError,
  observationRows,
  observationStatusLabel,
  observationSummary,
  observationTitle,
  observationTone,
} from "./observation-model";

const KIND_ICONS: Record<string, LucideIcon> = {
  shell: Terminal,
  test: Terminal,
  file_read: FileText,
  file_write: FileText,
  search_fetch: Globe,
  rag: FileSearch,
  capability_discovery: Puzzle,
  mcp_generic: Puzzle,
  connector_generic: Puzzle,
};

export function ObservationCard({
  observation,
  toolName,
  inputPreview,
  outputPreview,
  previewPaths,
  onOpenFile,
}: {
  observation: ObservationRecord;
  toolName: string;
  inputPreview: string;
  outputPreview: string;
  previewPaths: readonly PreviewPath[];
  onOpenFile?: (path: string) => void;
}) {
  const { t } = useTranslation();
  const tone = observationTone(observation.status);
  const Icon =
    tone === "error"
      ? XCircle
      : tone === "warning"
        ? AlertTriangle
        : (KIND_ICONS[observation.observation_kind] ?? Puzzle);
  const rows = observationRows(observation, inputPreview);
  const details = observationDetails(observation);
  const error = observationError(observation, t);
  const summary = error ? "" : observationSummary(observation, outputPreview);
  return (
    <div
      data-slot="observation-card"
      data-kind={observation.observation_kind}
      className="rounded-lg border border-zinc-200 bg-zinc-50/70 text-xs dark:border-zinc-800 dark:bg-zinc-950/60"
    >
      <div className="flex items-center gap-2 border-b border-zinc-200 px-3 py-1.5 dark:border-zinc-800">
        <Icon
          className={cn(
            "size-3.5 shrink-0",
            tone === "error"
              ? "text-red-600 dark:text-red-400"
              : tone === "warning"
                ? "text-amber-600 dark:text-amber-400"
                : "text-zinc-500",
          )}
          aria-hidden
        />
        <span data-slot="observation-title" className="font-medium text-zinc-800 dark:text-zinc-100">
          {observationTitle(observation, toolName, t)}
        </span>
        <span
          data-slot="observation-status"
          className={cn(
            "ml-auto rounded-full px-2 py-0.5",
            tone === "error"
              ? "bg-red-50 text-red-700 dark:bg-red-950 dark:text-red-300"
              : tone === "warning"
                ? "bg-amber-50 text-amber-700 dark:bg-amber-950 dark:text-amber-300"
                : "bg-zinc-100 text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300",
          )}
        >
          {observationStatusLabel(observation.status, t)}
        </span>
      </div>
      <div className="flex flex-col gap-2 px-3 py-2">
        {rows.length > 0 && (
          <dl className="grid grid-cols-[max-content_minmax(0,1fr)] gap-x-3 gap-y-1" data-slot="observation-rows">
            {rows.map((row) => (
              <div key={row.labelKey} className="contents">
                <dt className="text-zinc-500 dark:text-zinc-400">{t(row.labelKey)}</dt>
                <dd className="max-h-48 overflow-auto font-mono break-all whitespace-pre-wrap text-zinc-800 dark:text-zinc-200">
                  {row.value}
                </dd>
              </div>
            ))}
          </dl>
        )}
        {details.evidence.length > 0 && (
          <DetailList title={t("timelineView.details.evidence")} items={details.evidence} />
        )}
        {details.citations.length > 0 && (
          <DetailList title={t("timelineView.details.citations")} items={details.citations} />
        )}
        {error && (
          <div
            data-slot="observation-error"
            role="alert"
            className="rounded-md border border-red-200 bg-red-50 px-2.5 py-2 text-red-800 dark:border-red-900 dark:bg-red-950/60 dark:text-red-200"
          >
            <div className="font-medium break-words whitespace-pre-wrap">{error.message}</div>
            {error.code && <div className="font-mono">{t("timelineView.errorCode", { code: error.code })}</div>}
            {error.detail && <div className="break-words whitespace-pre-wrap">{error.detail}</div>}
            {error.retryable && <div>{t("observation.retried")}</div>}
            {error.systemFailure && <div>{t("observation.systemFailure")}</div>}
          </div>
        )}
        {previewPaths.length > 0 && (
          <div className="flex flex-wrap gap-1" data-slot="observation-files">
            {previewPaths.map((entry) => (
              <FileLink key={entry.path} path={entry.path} onOpenFile={onOpenFile} />
            ))}
          </div>
        )}
        {summary && (
          <div
            data-slot="observation-summary"
            className="max-h-64 overflow-auto break-words whitespace-pre-wrap text-zinc-700 dark:text-zinc-300"
          >
            {summary}
          </div>
        )}
      </div>
    </div>
  );
}

function DetailList({ title, items }: { title: string; items: string[] }) {
  return (
    <div>
      <div className="mb-0.5 text-zinc-500 dark:text-zinc-400">{title}</div>
      <ul className="list-disc space-y-0.5 pl-4 text-zinc-700 dark:text-zinc-300">
        {items.map((item, i) => (
          <li key={i} className="break-words">
            {item}
          </li>
        ))}
      </ul>
    </div>
  );
}
