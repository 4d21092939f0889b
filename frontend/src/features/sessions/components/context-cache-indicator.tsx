// The toolbar's context cache button and its popover: a read-only view of what the server keeps
// cached for the session's model context, read every 2 s while the page is visible.
import { memo, useEffect, useMemo, useRef, useState } from "react";
import { Popover } from "@base-ui/react/popover";
import { Check, Copy, DatabaseZap } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { copyText } from "@orvane/business/lib/clipboard";
import { buttonClassName } from "@orvane/business/ui/button";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";
import { useContextCacheDiagnostic, type ContextCacheDiagnostic } from "../api/context-cache-diagnostic";
import {
  contextCacheText,
  diagnosticHasContent,
  historyLine,
  lastUserParts,
  sectionRows,
  type ContextCacheFormat,
} from "../model/context-cache";

const COPIED_MS = 1600;

export function ContextCacheIndicator({ sessionId }: { sessionId: string }) {
  const { t } = useConsoleLocale();
  const diagnostic = useContextCacheDiagnostic(sessionId, true);
  const loading = diagnostic.isLoading;
  const data = diagnostic.data;
  const lit = loading || diagnosticHasContent(data);
  return (
    <Popover.Root>
      <Popover.Trigger
        className={cn(
          buttonClassName("ghost", "sm"),
          lit && "bg-sky-50 text-sky-700 dark:bg-sky-950 dark:text-sky-300",
          loading && "animate-pulse",
        )}
        data-slot="context-cache-button"
        data-highlighted={lit ? "true" : undefined}
        title={t("sessions.contextCache.title")}
      >
        <DatabaseZap aria-hidden />
        <span className="hidden lg:inline">{t("sessions.contextCache.title")}</span>
        <span className="sr-only lg:hidden">{t("sessions.contextCache.title")}</span>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Positioner side="bottom" align="end" sideOffset={6} className="z-50">
          <Popover.Popup
            className="max-h-[70vh] w-[26rem] max-w-[calc(100vw-2rem)] overflow-y-auto rounded-xl border border-zinc-200 bg-white p-3 text-xs text-zinc-700 shadow-lg dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-300"
            data-testid="context-cache-popover"
          >
            <ContextCacheSnapshot data={data} refreshing={diagnostic.isFetching} />
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** The popover's content; redrawn only when the answer's objects change (unchanged polls keep them). */
const ContextCacheSnapshot = memo(function ContextCacheSnapshot({
  data,
  refreshing,
}: {
  data: ContextCacheDiagnostic | undefined;
  refreshing: boolean;
}) {
  const { t, locale } = useConsoleLocale();
  const format: ContextCacheFormat = useMemo(() => {
    const numbers = new Intl.NumberFormat(locale);
    return { t, number: (value: number) => numbers.format(value) };
  }, [t, locale]);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  const copy = async () => {
    if (!(await copyText(contextCacheText(data, format)))) return;
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  const hasContent = diagnosticHasContent(data);
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-start justify-between gap-2">
        <div>
          <p className="text-sm font-semibold text-zinc-900 dark:text-zinc-100">{t("sessions.contextCache.title")}</p>
          <p className="text-zinc-500" data-slot="context-cache-subtitle">
            {t(refreshing ? "sessions.contextCache.refreshing" : "sessions.contextCache.snapshot")}
          </p>
        </div>
        <Button variant="outline" size="sm" onClick={() => void copy()} data-slot="context-cache-copy">
          {copied ? <Check aria-hidden /> : <Copy aria-hidden />}
          {t(copied ? "sessions.contextCache.copiedSnapshot" : "sessions.contextCache.copySnapshot")}
        </Button>
      </div>
      {!data || !hasContent ? (
        <p className="py-2 text-zinc-500">{t("sessions.contextCache.empty")}</p>
      ) : (
        <>
          <ul className="flex flex-col gap-1.5" data-slot="context-cache-sections">
            {sectionRows(data, format).map((row) => (
              <li key={row.key} data-section={row.key} data-cached={row.cached ? "true" : "false"}>
                <div className="flex flex-wrap items-baseline gap-x-2">
                  <span className="font-medium text-zinc-900 dark:text-zinc-100">{row.label}</span>
                  <span className={row.cached ? "text-emerald-600 dark:text-emerald-400" : "text-zinc-500"}>
                    {row.state}
                  </span>
                  <span className="font-mono">{row.tokens}</span>
                  <span className="font-mono">{row.bytes}</span>
                </div>
                {row.blocks.length > 0 && (
                  <ul className="mt-0.5 ml-3 flex flex-col gap-0.5 text-zinc-500">
                    {row.blocks.map((block) => (
                      <li key={block.key} className="flex flex-wrap gap-x-2 font-mono">
                        <span className="break-all">{block.label}</span>
                        <span>{block.tokens}</span>
                        <span>{block.bytes}</span>
                        {block.own && <span>{block.own}</span>}
                      </li>
                    ))}
                  </ul>
                )}
              </li>
            ))}
          </ul>
          <HistoryRow data={data} format={format} />
          {data.last_user_message && (
            <div data-slot="context-cache-last-user">
              <p className="font-medium text-zinc-900 dark:text-zinc-100">{t("sessions.contextCache.lastUser")}</p>
              <p className="font-mono break-all">{lastUserParts(data.last_user_message, format).join(" · ")}</p>
            </div>
          )}
        </>
      )}
    </div>
  );
});

function HistoryRow({ data, format }: { data: ContextCacheDiagnostic; format: ContextCacheFormat }) {
  const line = historyLine(data, format);
  return (
    <div data-slot="context-cache-history">
      <p className="font-medium text-zinc-900 dark:text-zinc-100">{format.t("sessions.contextCache.history")}</p>
      <p>{line.messages}</p>
      {line.roles && <p className="font-mono">{line.roles}</p>}
      <p className="font-mono">
        {line.tokens} · {line.bytes} · {line.range}
      </p>
    </div>
  );
}
