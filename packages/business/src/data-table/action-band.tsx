import type { ReactNode } from "react";
import { cn } from "../ui/cn";
import { useTableSearch } from "./search-context";
import { SearchInput } from "./search-input";

export interface DataTableActionsProps {
  /** Shown after the search on the left (selects, toggles). */
  filters?: ReactNode;
  /** Shown on the right (refresh, create). */
  commands?: ReactNode;
  className?: string;
}

/** The standard action band: the table's search and filters on the left, commands on the right. */
export function DataTableActions({ filters, commands, className }: DataTableActionsProps) {
  const search = useTableSearch();
  return (
    <div data-slot="data-table-actions" className={cn("flex flex-wrap items-center justify-between gap-2", className)}>
      <div className="flex min-w-0 flex-1 flex-wrap items-center gap-2">
        {search ? <SearchInput {...search} /> : null}
        {filters}
      </div>
      {commands ? <div className="flex shrink-0 items-center gap-2">{commands}</div> : null}
    </div>
  );
}
