import type { HTMLAttributes } from "react";
import { badgeText } from "./badge-text";
import { cn } from "./cn";

export function Badge({ className, children, title, ...props }: HTMLAttributes<HTMLSpanElement>) {
  const label = badgeText(children);
  return (
    <span
      data-slot="badge"
      title={title || label.title}
      className={cn(
        "inline-flex max-w-full items-center gap-1 rounded-full border border-zinc-200 px-2 py-0.5 text-xs font-medium whitespace-nowrap text-zinc-700 dark:border-zinc-700 dark:text-zinc-300 [&_svg]:size-3",
        className,
      )}
      {...props}
    >
      {label.content}
    </span>
  );
}
