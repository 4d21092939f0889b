// The current plan: a collapsible task list with the plan's status and each task's progress.
import { useState } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { cn } from "@orvane/business/ui/cn";
import {
  planStatusColour,
  planStatusKey,
  sortTasks,
  taskDotColour,
  taskStatusKey,
  taskTitle,
  type Colour,
  type PlanTask,
} from "../../model/dock-sections";

const TEXT: Record<Colour, string> = {
  success: "text-emerald-600 dark:text-emerald-400",
  warning: "text-amber-600 dark:text-amber-400",
  error: "text-red-600 dark:text-red-400",
  info: "text-sky-600 dark:text-sky-400",
  muted: "text-zinc-500 dark:text-zinc-400",
};
const DOT: Record<Colour, string> = {
  success: "bg-emerald-500",
  warning: "bg-amber-500",
  error: "bg-red-500",
  info: "bg-sky-500",
  muted: "bg-zinc-300 dark:bg-zinc-600",
};

export function PlanSection({
  plan,
  tasks,
  currentTaskId,
}: {
  plan: { id: string; title: string; status: string };
  tasks: readonly PlanTask[];
  currentTaskId: string;
}) {
  const { t } = useConsoleLocale();
  const [open, setOpen] = useState(true);
  const statusKey = planStatusKey(plan.status);
  return (
    <section data-slot="plan" data-status={plan.status} className="flex flex-col gap-1">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex items-center gap-2 text-left text-xs"
      >
        {open ? <ChevronDown className="size-3.5" aria-hidden /> : <ChevronRight className="size-3.5" aria-hidden />}
        <span className="font-medium text-zinc-700 dark:text-zinc-300">{t("sessions.plan.taskListTitle")}</span>
        {plan.title && <span className="min-w-0 truncate text-zinc-500">{plan.title}</span>}
        <span className={cn("ml-auto shrink-0", TEXT[planStatusColour(plan.status)])}>
          {statusKey ? t(statusKey) : plan.status}
        </span>
      </button>
      {open && (
        <ol className="flex flex-col gap-0.5 pl-5">
          {sortTasks(tasks).map((task) => {
            const key = taskStatusKey(task.status);
            const current = task.id === currentTaskId;
            return (
              <li key={task.id} data-status={task.status} className="flex items-center gap-2 text-xs">
                <span className={cn("size-2 shrink-0 rounded-full", DOT[taskDotColour(task.status)])} aria-hidden />
                <span
                  className={cn(
                    "min-w-0 flex-1 truncate text-zinc-700 dark:text-zinc-300",
                    task.status === "done" && "line-through opacity-70",
                  )}
                >
                  {taskTitle(task)}
                </span>
                {current && (
                  <span className="shrink-0 rounded bg-sky-100 px-1 text-sky-700 dark:bg-sky-900/50 dark:text-sky-300">
                    {t("sessions.plan.current")}
                  </span>
                )}
                <span className="shrink-0 text-zinc-500">{key ? t(key) : task.status}</span>
              </li>
            );
          })}
        </ol>
      )}
    </section>
  );
}
