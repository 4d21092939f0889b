import { cn } from "./cn";

/** A determinate progress bar from 0 to 100, named by `label` for assistive technology. */
export function ProgressBar({ value, label, className }: { value: number; label: string; className?: string }) {
  const clamped = Math.max(0, Math.min(100, Math.round(value)));
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={clamped}
      data-slot="progress-bar"
      className={cn("h-2 w-full overflow-hidden rounded-full bg-zinc-200 dark:bg-zinc-800", className)}
    >
      <div
        className="h-full rounded-full bg-zinc-900 transition-[width] duration-300 dark:bg-zinc-100"
        style={{ width: `${clamped}%` }}
      />
    </div>
  );
}
