import { Check } from "lucide-react";
import { forwardRef, type ReactNode } from "react";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { cn } from "../../../ui/cn";
import { StatusBadge } from "../../../ui/status-badge";
import type { StepCardState } from "../model/wizard-steps";

const BADGES: Record<StepCardState, { key: string; tone: "success" | "info" | "neutral" }> = {
  completed: { key: "setup.completed", tone: "success" },
  current: { key: "setup.current", tone: "info" },
  pending: { key: "setup.pending", tone: "neutral" },
};

/** One wizard step: number, title, state badge and one-line description; only the current one opens. */
export const StepCard = forwardRef<
  HTMLElement,
  { index: number; step: string; title: string; description: string; state: StepCardState; children?: ReactNode }
>(function StepCard({ index, step, title, description, state, children }, ref) {
  const { t } = useConsoleLocale();
  const badge = BADGES[state];
  const open = state === "current";
  return (
    <section
      ref={ref}
      data-step={step}
      data-state={state}
      aria-current={open ? "step" : undefined}
      className={cn(
        "scroll-mt-6 rounded-xl border bg-white shadow-xs transition-colors dark:bg-zinc-900",
        open ? "border-zinc-300 dark:border-zinc-600" : "border-zinc-200 dark:border-zinc-800",
      )}
    >
      <header className="flex items-start gap-3 px-5 py-4">
        <span
          aria-hidden
          className={cn(
            "mt-0.5 flex size-7 shrink-0 items-center justify-center rounded-full text-xs font-semibold",
            state === "completed"
              ? "bg-emerald-600 text-white dark:bg-emerald-500 dark:text-zinc-950"
              : open
                ? "bg-zinc-900 text-white dark:bg-zinc-100 dark:text-zinc-900"
                : "bg-zinc-100 text-zinc-500 dark:bg-zinc-800 dark:text-zinc-400",
          )}
        >
          {state === "completed" ? <Check className="size-4" /> : index + 1}
        </span>
        <div className="min-w-0 flex-1">
          <h2 className="text-base font-semibold text-zinc-900 dark:text-zinc-100">{title}</h2>
          <p className="mt-0.5 text-sm break-words text-zinc-500 dark:text-zinc-400">{description}</p>
        </div>
        <StatusBadge tone={badge.tone}>{t(badge.key)}</StatusBadge>
      </header>
      {open && children ? (
        <div className="border-t border-zinc-100 px-5 py-4 dark:border-zinc-800">{children}</div>
      ) : null}
    </section>
  );
});
