// The session toolbar: the sidebar toggle, the session's name and status, and on the right the
// token use (wide screens), the "Show tool calls" switch and the session files button.
import { FolderOpen, PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { describeRuntimeStatus, lastRoundLabel, normaliseRuntimeStatus } from "../model/runtime-status";
import type { SessionRecord } from "../model/session-record";
import { useSessionRuntimeStore } from "../use-session-runtime-store";

// A number format is costly to make (the toolbar shows seven figures at every render): one per
// locale and notation, made on first use.
const numberFormats = new Map<string, Intl.NumberFormat>();

function compact(value: number, locale: string): string {
  const notation = value >= 1000 ? "compact" : "standard";
  const key = `${locale} ${notation}`;
  let format = numberFormats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, { notation, maximumFractionDigits: 1 });
    numberFormats.set(key, format);
  }
  return format.format(value);
}

export function SessionToolbar({
  session,
  advancedEnabled,
  sidebarOpen,
  onToggleSidebar,
  showTools,
  onShowToolsChange,
  filesOpen,
  onToggleFiles,
}: {
  session: SessionRecord | undefined;
  advancedEnabled: boolean;
  sidebarOpen: boolean;
  onToggleSidebar: () => void;
  showTools: boolean;
  onShowToolsChange: (show: boolean) => void;
  filesOpen: boolean;
  onToggleFiles: () => void;
}) {
  const { t, locale } = useConsoleLocale();
  const id = session?.id ?? "";
  const storeStatus = useSessionRuntimeStore((s) => s.runtimeStatusBySession[id]);
  const storeLastRound = useSessionRuntimeStore((s) => s.lastRoundStatusBySession[id]);
  const status = storeStatus ?? normaliseRuntimeStatus(session?.status ?? "");
  const descriptor = describeRuntimeStatus(status, t);
  const lastRound = lastRoundLabel(storeLastRound ?? session?.last_round_status ?? "", t);
  const stats = session?.stats;
  const name = session ? (session.session_type === "main" ? t("sessionList.mainSessionName") : session.name) : "";
  return (
    <div className="flex min-w-0 flex-1 items-center gap-2" data-slot="session-toolbar">
      <Button
        variant="ghost"
        size="icon"
        onClick={onToggleSidebar}
        aria-label={t(sidebarOpen ? "sessions.toolbar.collapseList" : "sessions.toolbar.expandList")}
        title={t(sidebarOpen ? "sessions.toolbar.collapseList" : "sessions.toolbar.expandList")}
      >
        {sidebarOpen ? <PanelLeftClose aria-hidden /> : <PanelLeftOpen aria-hidden />}
      </Button>
      {session && (
        <div className="flex min-w-0 items-center gap-2">
          <span className="truncate text-sm font-semibold text-zinc-900 dark:text-zinc-100">{name}</span>
          <span
            data-slot="runtime-status"
            data-tone={descriptor.tone}
            className="rounded-full bg-zinc-100 px-2 py-0.5 text-xs text-zinc-600 data-[tone=active]:bg-sky-100 data-[tone=active]:text-sky-700 data-[tone=blocked]:bg-amber-100 data-[tone=blocked]:text-amber-700 dark:bg-zinc-800 dark:text-zinc-300"
          >
            {descriptor.label}
          </span>
          {lastRound && <span className="hidden truncate text-xs text-zinc-500 md:inline">{lastRound}</span>}
        </div>
      )}
      <div className="ml-auto flex items-center gap-2">
        {advancedEnabled && session && stats && (
          <span className="hidden text-xs text-zinc-500 2xl:inline" data-slot="token-use">
            {t("sessions.toolbar.context")}{" "}
            {stats.latest_context_budget_tokens > 0
              ? `${compact(stats.latest_context_tokens, locale)} / ${compact(stats.latest_context_budget_tokens, locale)} tok`
              : t("sessions.toolbar.contextUnavailable")}
            {" · "}
            {t("sessions.toolbar.total")} {t("sessions.toolbar.inputTokens")}{" "}
            {compact(stats.total_usage.prompt_tokens, locale)} · {t("sessions.toolbar.cacheHitTokens")}{" "}
            {compact(stats.total_usage.cached_prompt_tokens, locale)} · {t("sessions.toolbar.outputTokens")}{" "}
            {compact(stats.total_usage.completion_tokens, locale)} · {t("sessions.toolbar.totalTokens")}{" "}
            {compact(stats.total_usage.total_tokens, locale)} · {t("sessions.toolbar.toolCalls")}{" "}
            {stats.total_tool_calls}
          </span>
        )}
        {advancedEnabled && (
          <label className="flex items-center gap-1.5 text-xs text-zinc-600 dark:text-zinc-300">
            <input
              type="checkbox"
              role="switch"
              checked={showTools}
              onChange={(event) => onShowToolsChange(event.target.checked)}
              className="size-3.5 accent-zinc-900 dark:accent-zinc-100"
            />
            {t("sessions.toolbar.showToolCalls")}
          </label>
        )}
        {session && (
          <Button variant={filesOpen ? "outline" : "ghost"} size="sm" onClick={onToggleFiles} aria-pressed={filesOpen}>
            <FolderOpen aria-hidden />
            {t("common.sessionFiles")}
          </Button>
        )}
      </div>
    </div>
  );
}
