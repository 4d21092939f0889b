// Attachments the server is still processing (or failed to): one chip each, with reprocess and close.
import { AlertCircle, Loader2, RefreshCw, X } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { cn } from "@orvane/business/ui/cn";
import type { AttachmentRecord } from "../../api/session-attachments";
import { PROCESSING_LABEL_KEYS } from "../../model/composer-rules";
import { attachmentName, attachmentSummary } from "../../model/dock-attachment-summary";
import {
  attachmentActionable,
  attachmentActive,
  attachmentCountLabel,
  attachmentFailed,
} from "../../model/dock-sections";

export function AttachmentSection({
  records,
  refreshing,
  reprocessing,
  compressing,
  onReprocess,
  onDismiss,
}: {
  records: readonly AttachmentRecord[];
  refreshing: boolean;
  /** file ids whose reprocess call is running */
  reprocessing: ReadonlySet<string>;
  compressing: boolean;
  onReprocess: (record: AttachmentRecord) => void;
  onDismiss: (record: AttachmentRecord) => void;
}) {
  const { t } = useConsoleLocale();
  const count = attachmentCountLabel(records, refreshing);
  return (
    <section
      data-slot="attachment-processing"
      aria-label={t("sessions.attachments.panelTitle")}
      className="flex flex-col gap-1"
    >
      <div className="flex items-center gap-2 text-xs">
        <span className="font-medium text-zinc-700 dark:text-zinc-300">{t("sessions.attachments.panelTitle")}</span>
        <span className="text-zinc-500">{t(count.key, { count: count.count })}</span>
      </div>
      <ul className="flex flex-wrap gap-1">
        {records.map((record) => {
          const status = record.processing_status;
          const label = t(PROCESSING_LABEL_KEYS[status]);
          const failed = attachmentFailed(status);
          return (
            <li
              key={record.file_id}
              data-status={status}
              title={attachmentSummary(record, label, t)}
              className={cn(
                "flex max-w-full items-center gap-1 rounded-md border px-2 py-0.5 text-xs",
                failed
                  ? "border-red-300 bg-red-50 text-red-700 dark:border-red-800 dark:bg-red-950/40 dark:text-red-300"
                  : "border-zinc-200 bg-white text-zinc-700 dark:border-zinc-700 dark:bg-zinc-950 dark:text-zinc-300",
              )}
            >
              {attachmentActive(status) ? (
                <Loader2 className="size-3 shrink-0 animate-spin" aria-hidden />
              ) : failed ? (
                <AlertCircle className="size-3 shrink-0" aria-hidden />
              ) : null}
              <span className="max-w-48 truncate">{attachmentName(record)}</span>
              <span className="shrink-0 opacity-75">{label}</span>
              {attachmentActionable(status) && (
                <>
                  <button
                    type="button"
                    aria-label={t("sessions.attachments.refreshProcessing")}
                    title={t("sessions.attachments.refreshProcessing")}
                    disabled={compressing || reprocessing.has(record.file_id)}
                    onClick={() => onReprocess(record)}
                    className="rounded p-0.5 hover:bg-zinc-100 disabled:opacity-50 dark:hover:bg-zinc-800"
                  >
                    <RefreshCw
                      className={cn("size-3", reprocessing.has(record.file_id) && "animate-spin")}
                      aria-hidden
                    />
                  </button>
                  <button
                    type="button"
                    aria-label={t("sessions.attachments.closeProcessingNotice")}
                    title={t("sessions.attachments.closeProcessingNotice")}
                    onClick={() => onDismiss(record)}
                    className="rounded p-0.5 hover:bg-zinc-100 dark:hover:bg-zinc-800"
                  >
                    <X className="size-3" aria-hidden />
                  </button>
                </>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
