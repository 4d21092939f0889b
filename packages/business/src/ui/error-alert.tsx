import type { HTMLAttributes } from "react";
import { cn } from "./cn";

/** A destructive message box (form errors, failed actions). */
export function ErrorAlert({ className, children, ...props }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      role="alert"
      data-slot="error-alert"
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
