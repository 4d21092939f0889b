import type { HTMLAttributes, ReactNode } from "react";
import { cva } from "./variants";

export type AlertVariant = "default" | "destructive";

const alertVariants = cva(
  "flex gap-2.5 rounded-md border px-3 py-2.5 text-sm [&_svg]:mt-0.5 [&_svg]:size-4 [&_svg]:shrink-0",
  {
    variants: {
      variant: {
        default: "border-zinc-200 bg-zinc-50 text-zinc-700 dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-300",
        destructive:
          "border-red-200 bg-red-50 text-red-700 dark:border-red-900/60 dark:bg-red-950/40 dark:text-red-300",
      } satisfies Record<AlertVariant, string>,
    },
    defaultVariants: { variant: "default" },
  },
);

/** A message box with an optional icon and title; destructive alerts are announced. */
export function Alert({
  variant = "default",
  icon,
  title,
  className,
  children,
  ...props
}: Omit<HTMLAttributes<HTMLDivElement>, "title"> & { variant?: AlertVariant; icon?: ReactNode; title?: ReactNode }) {
  return (
    <div
      role={variant === "destructive" ? "alert" : "status"}
      data-slot="alert"
      data-variant={variant}
      className={alertVariants({ variant, className })}
      {...props}
    >
      {icon}
      <div className="min-w-0 flex-1 space-y-1 break-words">
        {title ? <div className="font-medium">{title}</div> : null}
        {children ? <div className="opacity-90">{children}</div> : null}
      </div>
    </div>
  );
}
