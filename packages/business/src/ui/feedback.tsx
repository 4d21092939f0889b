import type { HTMLAttributes, ReactNode } from "react";
import { cn } from "./cn";

/** A destructive message box (form errors, failed actions). */
export function ErrorAlert({ className, children, ...props }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      role="alert"
      className={cn(
        "rounded-md border border-red-200 bg-red-50 px-3 py-2 text-sm break-words text-red-700 dark:border-red-900/60 dark:bg-red-950/40 dark:text-red-300",
        className,
      )}
      {...props}
    >
      {children}
    </div>
  );
}

export function Badge({ className, ...props }: HTMLAttributes<HTMLSpanElement>) {
  return (
    <span
      className={cn(
        "inline-flex items-center gap-1 rounded-full border border-zinc-200 px-2 py-0.5 text-xs font-medium text-zinc-700 dark:border-zinc-700 dark:text-zinc-300 [&_svg]:size-3",
        className,
      )}
      {...props}
    />
  );
}

/** A centred block with an icon, a title and a description. */
export function EmptyState({
  icon,
  title,
  description,
  className,
  children,
}: {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <div className={cn("flex flex-col items-center justify-center gap-3 px-6 py-12 text-center", className)}>
      {icon ? (
        <div className="flex size-12 items-center justify-center rounded-full bg-zinc-100 text-zinc-500 dark:bg-zinc-800 dark:text-zinc-400 [&_svg]:size-6">
          {icon}
        </div>
      ) : null}
      <h2 className="text-base font-semibold text-zinc-900 dark:text-zinc-100">{title}</h2>
      {description ? <p className="max-w-md text-sm text-zinc-500 dark:text-zinc-400">{description}</p> : null}
      {children}
    </div>
  );
}
