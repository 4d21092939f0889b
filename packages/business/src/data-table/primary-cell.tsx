import type { ReactNode } from "react";
import { cn } from "../ui/cn";
import { TruncatingCell } from "./truncating-cell";

/** A record's leading cell: an optional 16px icon in the theme line colour, then medium-weight content. */
export function PrimaryCell({
  icon,
  children,
  className,
}: {
  icon?: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  return (
    <span data-slot="primary-cell" className={cn("flex min-w-0 items-center gap-2", className)}>
      {icon ? (
        <span className="flex shrink-0 items-center text-zinc-400 dark:text-zinc-500 [&_svg]:size-4">{icon}</span>
      ) : null}
      <TruncatingCell className="font-medium">{children}</TruncatingCell>
    </span>
  );
}
