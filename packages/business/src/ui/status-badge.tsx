import type { HTMLAttributes } from "react";
import { badgeText } from "./badge-text";
import { cn } from "./cn";
import { cva } from "./variants";

export type StatusTone = "success" | "warning" | "error" | "info" | "neutral";

const statusBadgeVariants = cva(
  "inline-flex max-w-full shrink-0 items-center gap-1 rounded-full border px-2 py-0.5 text-xs font-medium whitespace-nowrap [&_svg]:size-3",
  {
    variants: {
      tone: {
        success:
          "border-emerald-200 bg-emerald-50 text-emerald-700 dark:border-emerald-900/60 dark:bg-emerald-950/40 dark:text-emerald-300",
        warning:
          "border-amber-200 bg-amber-50 text-amber-700 dark:border-amber-900/60 dark:bg-amber-950/40 dark:text-amber-300",
        error: "border-red-200 bg-red-50 text-red-700 dark:border-red-900/60 dark:bg-red-950/40 dark:text-red-300",
        info: "border-sky-200 bg-sky-50 text-sky-700 dark:border-sky-900/60 dark:bg-sky-950/40 dark:text-sky-300",
        neutral: "border-zinc-200 bg-zinc-50 text-zinc-600 dark:border-zinc-700 dark:bg-zinc-800/60 dark:text-zinc-300",
      } satisfies Record<StatusTone, string>,
    },
    defaultVariants: { tone: "neutral" },
  },
);

/** A small status label in one of five tones; `pulse` for a state that is still being worked out. */
export function StatusBadge({
  tone = "neutral",
  pulse = false,
  className,
  children,
  title,
  ...props
}: HTMLAttributes<HTMLSpanElement> & { tone?: StatusTone; pulse?: boolean }) {
  const label = badgeText(children);
  return (
    <span
      data-slot="status-badge"
      data-tone={tone}
      title={title || label.title}
      className={statusBadgeVariants({ tone, className: cn(pulse && "animate-pulse", className) })}
      {...props}
    >
      {label.content}
    </span>
  );
}
