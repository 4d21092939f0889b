// The sessions of the sidebar: the main session and the sub-sessions, each opening itself. The
// grouped, searchable, pageable list replaces it when the session list arrives.
import { Check, Loader2 } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { cn } from "@orvane/business/ui/cn";
import { describeRuntimeStatus, normaliseRuntimeStatus } from "../model/runtime-status";
import type { SessionRecord } from "../model/session-record";
import { useSessionRuntimeStore } from "../use-session-runtime-store";

export function SessionSidebarList({
  sessions,
  selectedId,
  onSelect,
  loading,
}: {
  sessions: readonly SessionRecord[];
  selectedId: string;
  onSelect: (id: string) => void;
  loading: boolean;
}) {
  const { t } = useConsoleLocale();
  const statuses = useSessionRuntimeStore((s) => s.runtimeStatusBySession);
  if (loading)
    return <div className="m-3 h-8 animate-pulse rounded-md bg-zinc-200/60 dark:bg-zinc-800" aria-busy="true" />;
  return (
    <ul className="flex flex-col gap-0.5 p-2" aria-label={t("sessionList.title")}>
      {sessions.map((session) => {
        const status = statuses[session.id] ?? normaliseRuntimeStatus(session.status);
        const active = describeRuntimeStatus(status, t).active;
        const selected = session.id === selectedId;
        const name = session.session_type === "main" ? t("sessionList.mainSessionName") : session.name;
        return (
          <li key={session.id}>
            <button
              type="button"
              data-slot="session-row"
              aria-current={selected ? "page" : undefined}
              onClick={() => onSelect(session.id)}
              className={cn(
                "flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm text-zinc-700 hover:bg-zinc-200/60 dark:text-zinc-300 dark:hover:bg-zinc-800",
                selected && "bg-zinc-200/80 font-medium text-zinc-900 dark:bg-zinc-800 dark:text-zinc-100",
              )}
            >
              <span className="min-w-0 flex-1 truncate">{name}</span>
              {active ? (
                <Loader2 className="size-3.5 animate-spin text-zinc-500" aria-label={t("sessions.runtime.running")} />
              ) : selected ? (
                <Check className="size-3.5 text-zinc-500" aria-hidden />
              ) : null}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
