import type { HTMLAttributes, ReactNode } from "react";
import { cn } from "./cn";

/** A bordered card with a title row (title, optional description and a slot on the right) and a body. */
export function SectionCard({
  title,
  description,
  aside,
  className,
  children,
  ...props
}: Omit<HTMLAttributes<HTMLElement>, "title"> & { title: ReactNode; description?: ReactNode; aside?: ReactNode }) {
  return (
    <section
      data-slot="section-card"
      className={cn(
        "rounded-xl border border-zinc-200 bg-white shadow-xs dark:border-zinc-800 dark:bg-zinc-900",
        className,
      )}
      {...props}
    >
      <header className="flex items-start gap-3 px-5 pt-4 pb-3">
        <div className="min-w-0 flex-1">
          <h2 className="text-base font-semibold text-zinc-900 dark:text-zinc-100">{title}</h2>
          {description ? <p className="mt-0.5 text-sm text-zinc-500 dark:text-zinc-400">{description}</p> : null}
        </div>
        {aside}
      </header>
      {children ? <div className="px-5 pb-5">{children}</div> : null}
    </section>
  );
}
