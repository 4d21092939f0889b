import { ChevronsLeft, ChevronsRight, Network, Pencil, Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { WorkGroupOverview } from "../api/work-group-records";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { titleInitial } from "../model/editor-rules";

export interface WorkGroupListProps {
  groups: readonly WorkGroupOverview[];
  activeId: string;
  collapsed: boolean;
  onToggle: () => void;
  onSelect: (id: string) => void;
  onRename: (group: WorkGroupOverview) => void;
  onDelete: (group: WorkGroupOverview) => void;
}

/** The column of work groups: titles with agent counts, or round initials while collapsed. */
export function WorkGroupList(props: WorkGroupListProps) {
  const { t } = useTranslation();
  if (props.collapsed) {
    return (
      <nav
        className="flex w-14 shrink-0 flex-col items-center gap-2 border-r border-zinc-200 py-3 dark:border-zinc-800"
        data-testid="work-group-list"
        data-collapsed="true"
      >
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("workGroups.list.expandWorkScheduleAriaLabel")}
          onClick={props.onToggle}
        >
          <ChevronsRight aria-hidden />
        </Button>
        {props.groups.map((o) => {
          const active = o.work_group.work_group_id === props.activeId;
          return (
            <button
              key={o.work_group.work_group_id}
              type="button"
              title={o.work_group.title}
              aria-label={t("workGroups.ariaSelectWorkGroup", { title: o.work_group.title })}
              aria-current={active ? "true" : undefined}
              onClick={() => props.onSelect(o.work_group.work_group_id)}
              className={cn(
                "flex size-9 items-center justify-center rounded-full text-sm font-semibold",
                active
                  ? "bg-zinc-900 text-white dark:bg-zinc-100 dark:text-zinc-900"
                  : "bg-zinc-100 text-zinc-700 hover:bg-zinc-200 dark:bg-zinc-800 dark:text-zinc-200",
              )}
            >
              {titleInitial(o.work_group.title) || t("workGroups.managementInitial")}
            </button>
          );
        })}
      </nav>
    );
  }
  return (
    <nav
      className="flex w-80 shrink-0 flex-col border-r border-zinc-200 dark:border-zinc-800"
      data-testid="work-group-list"
      aria-label={t("workGroups.list.workArrangement")}
    >
      <div className="flex items-center gap-2 px-3 py-2">
        <h2 className="flex-1 text-sm font-semibold text-zinc-900 dark:text-zinc-50">
          {t("workGroups.list.workArrangement")}
        </h2>
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("workGroups.list.collapseWorkArrangementAriaLabel")}
          onClick={props.onToggle}
        >
          <ChevronsLeft aria-hidden />
        </Button>
      </div>
      <ul className="flex min-h-0 flex-col gap-1 overflow-auto px-2 pb-2">
        {props.groups.map((o) => {
          const id = o.work_group.work_group_id;
          const active = id === props.activeId;
          return (
            <li
              key={id}
              data-work-group-id={id}
              className={cn(
                "flex items-center gap-1 rounded-md pr-1",
                active ? "bg-zinc-100 dark:bg-zinc-800" : "hover:bg-zinc-50 dark:hover:bg-zinc-900",
              )}
            >
              <button
                type="button"
                className="flex min-w-0 flex-1 flex-col items-start px-2 py-1.5 text-left"
                aria-label={t("workGroups.ariaSelectWorkGroup", { title: o.work_group.title })}
                aria-current={active ? "true" : undefined}
                onClick={() => props.onSelect(id)}
              >
                <span className="w-full truncate text-sm font-medium text-zinc-900 dark:text-zinc-50">
                  {o.work_group.title}
                </span>
                <span className="flex items-center gap-1 text-xs text-zinc-500 dark:text-zinc-400">
                  <Network className="size-3" aria-hidden />
                  {`${o.agents.agents.length} Agent`}
                </span>
              </button>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("workGroups.ariaEditWorkGroup", { title: o.work_group.title })}
                onClick={() => props.onRename(o)}
              >
                <Pencil aria-hidden />
              </Button>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("workGroups.ariaDeleteWorkGroup", { title: o.work_group.title })}
                onClick={() => props.onDelete(o)}
              >
                <Trash2 aria-hidden />
              </Button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
