// One row of the session sidebar: a group header or a session (a folder root carries its toggle
// and, for projects, "+"). Rows are memoised: a change to one session redraws only its row.
import { memo, type MouseEvent } from "react";
import { Check, ChevronDown, ChevronRight, Loader2, Plus } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { cn } from "@orvane/business/ui/cn";
import { describeRuntimeStatus, normaliseRuntimeStatus } from "../../model/runtime-status";
import type { SessionGroupKey } from "../../model/session-list-groups";
import type { SessionRecord } from "../../model/session-record";
import { sessionDisplayName } from "../../model/session-ref";
import { useSessionRuntimeStore } from "../../use-session-runtime-store";

export interface SessionRowActions {
  select(session: SessionRecord): void;
  openMenu(session: SessionRecord, event: MouseEvent): void;
  toggleFolder(rootId: string): void;
  createInProject(root: SessionRecord): void;
}

/** Counts row renders (the sidebar benchmark reads it); a no-op otherwise. */
export const rowRenderProbe: { count: number } = { count: 0 };

const GROUP_KEYS: Record<SessionGroupKey, string> = {
  session: "sessions.list.groupSession",
  project: "sessions.list.groupProject",
  connector: "sessions.list.groupConnector",
  team: "sessions.list.groupTeam",
};

export const GroupHeaderRow = memo(function GroupHeaderRow({
  group,
  collapsed,
  onToggle,
  onCreateProject,
}: {
  group: SessionGroupKey;
  collapsed: boolean;
  onToggle: (group: SessionGroupKey) => void;
  onCreateProject?: () => void;
}) {
  const { t } = useConsoleLocale();
  const name = t(GROUP_KEYS[group]);
  return (
    <div className="flex h-full items-center gap-1 pt-1" data-slot="session-group" data-group={group}>
      <button
        type="button"
        aria-expanded={!collapsed}
        aria-label={t(collapsed ? "sessions.list.expandItem" : "sessions.list.collapseItem", { name })}
        onClick={() => onToggle(group)}
        className="flex min-w-0 flex-1 items-center gap-1 rounded px-1 py-0.5 text-xs font-medium tracking-wide text-zinc-500 uppercase hover:text-zinc-800 dark:text-zinc-400 dark:hover:text-zinc-200"
      >
        {collapsed ? (
          <ChevronRight className="size-3.5" aria-hidden />
        ) : (
          <ChevronDown className="size-3.5" aria-hidden />
        )}
        <span className="truncate">{name}</span>
      </button>
      {onCreateProject && (
        <button
          type="button"
          onClick={onCreateProject}
          aria-label={t("sessions.list.createProject")}
          title={t("sessions.list.createProject")}
          className="rounded p-1 text-zinc-500 hover:bg-zinc-200/70 hover:text-zinc-900 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <Plus className="size-3.5" aria-hidden />
        </button>
      )}
    </div>
  );
});

export const SessionRow = memo(function SessionRow({
  session,
  group,
  selected,
  depth,
  folderCollapsed,
  folderSize,
  actions,
}: {
  session: SessionRecord;
  group: SessionGroupKey;
  selected: boolean;
  depth: 0 | 1;
  /** set on a folder's root row */
  folderCollapsed?: boolean;
  folderSize?: number;
  actions: SessionRowActions;
}) {
  rowRenderProbe.count += 1;
  const { t } = useConsoleLocale();
  const storeStatus = useSessionRuntimeStore((s) => s.runtimeStatusBySession[session.id]);
  const active = describeRuntimeStatus(storeStatus ?? normaliseRuntimeStatus(session.status), t).active;
  const team = group === "team";
  const folder = folderCollapsed !== undefined;
  const name = sessionDisplayName(session, t) || t("common.unnamedSession");
  return (
    <div
      className={cn("group/row flex h-full items-center gap-0.5", depth === 1 && "pl-5")}
      data-slot="session-row"
      data-session-id={session.id}
      data-selected={selected || undefined}
      onContextMenu={(event) => {
        event.preventDefault();
        actions.openMenu(session, event);
      }}
    >
      {folder && (
        <button
          type="button"
          aria-expanded={!folderCollapsed}
          aria-label={t(folderCollapsed ? "sessions.list.expandItem" : "sessions.list.collapseItem", { name })}
          onClick={() => actions.toggleFolder(session.id)}
          disabled={folderSize === 0}
          className="rounded p-0.5 text-zinc-500 hover:text-zinc-900 disabled:opacity-30 dark:hover:text-zinc-100"
        >
          {folderCollapsed ? (
            <ChevronRight className="size-3.5" aria-hidden />
          ) : (
            <ChevronDown className="size-3.5" aria-hidden />
          )}
        </button>
      )}
      <button
        type="button"
        disabled={team}
        aria-current={selected ? "page" : undefined}
        onClick={() => actions.select(session)}
        title={name}
        className={cn(
          "flex h-7 min-w-0 flex-1 items-center gap-2 rounded-md px-2 text-left text-sm text-zinc-700 hover:bg-zinc-200/60 dark:text-zinc-300 dark:hover:bg-zinc-800",
          selected && "bg-zinc-200/80 font-medium text-zinc-900 dark:bg-zinc-800 dark:text-zinc-100",
          team && "cursor-default opacity-50 hover:bg-transparent dark:hover:bg-transparent",
        )}
      >
        <span className="min-w-0 flex-1 truncate">{name}</span>
        {active ? (
          <Loader2
            className="size-3.5 shrink-0 animate-spin text-zinc-500"
            aria-label={t("sessions.runtime.running")}
          />
        ) : selected ? (
          <Check className="size-3.5 shrink-0 text-zinc-500" aria-hidden />
        ) : null}
      </button>
      {folder && group === "project" && (
        <button
          type="button"
          onClick={() => actions.createInProject(session)}
          aria-label={t("sessions.list.createProjectSession", { name })}
          title={t("sessions.list.createProjectSession", { name })}
          className="rounded p-1 text-zinc-500 opacity-0 group-hover/row:opacity-100 hover:bg-zinc-200/70 hover:text-zinc-900 focus-visible:opacity-100 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <Plus className="size-3.5" aria-hidden />
        </button>
      )}
    </div>
  );
});
