// Column rules of the list table: width tokens, the table's minimum width and the
// classes a column's `meta` adds to its header and cells.
import type { RowData } from "@tanstack/react-table";
import type { CSSProperties } from "react";
import { cn } from "../ui/cn";

export const WIDTH_TOKENS = [
  "primary",
  "secondary",
  "reference",
  "compact",
  "timestamp",
  "actions",
  "content",
] as const;
export type WidthToken = (typeof WIDTH_TOKENS)[number];

/** What a column definition may say about its presentation (`columnDef.meta`). */
export interface DataTableColumnMeta {
  /** Column width token; `compact` when absent. */
  width?: WidthToken;
  align?: "right";
  /** Pins the column to the right edge with a soft left shadow. */
  sticky?: "right";
  tone?: "muted";
  /** Cells wrap their content in a truncating cell instead of staying on one line. */
  truncate?: boolean;
  cellClassName?: string;
  headerClassName?: string;
}

declare module "@tanstack/react-table" {
  // eslint-disable-next-line @typescript-eslint/no-unused-vars
  interface ColumnMeta<TData extends RowData, TValue> extends DataTableColumnMeta {}
}

// `content` takes the remaining width of the fixed-layout table, so it sets none.
const WIDTHS: Record<WidthToken, string | undefined> = {
  actions: "10.5rem",
  compact: "7rem",
  timestamp: "10rem",
  primary: "clamp(14rem, 18vw, 18rem)",
  reference: "clamp(14rem, 16vw, 18rem)",
  secondary: "clamp(10rem, 14vw, 14rem)",
  content: undefined,
};

/** The token a column's meta names, `compact` for none or an unknown one. */
export function widthToken(meta: DataTableColumnMeta | undefined): WidthToken {
  const token = meta?.width;
  return token && (WIDTH_TOKENS as readonly string[]).includes(token) ? token : "compact";
}

/** Style of the column's `col` element. */
export function columnStyle(meta: DataTableColumnMeta | undefined): CSSProperties {
  const width = WIDTHS[widthToken(meta)];
  return width === undefined ? {} : { width };
}

/** Minimum width of the table for its number of visible columns. */
export function tableMinWidth(visibleColumns: number): string {
  if (visibleColumns >= 7) return "72rem";
  if (visibleColumns >= 5) return "64rem";
  return "56rem";
}

const STICKY_BASE =
  "sticky right-0 shadow-[-8px_0_12px_-8px_rgba(0,0,0,0.18)] dark:shadow-[-8px_0_12px_-8px_rgba(0,0,0,0.6)]";

/** Classes of a header cell. Sticky headers sit above the scrolled body cells. */
export function headerCellClassName(meta: DataTableColumnMeta | undefined): string {
  return cn(
    "h-10 px-3 text-left align-middle text-xs font-medium whitespace-nowrap text-zinc-500 dark:text-zinc-400",
    meta?.align === "right" && "text-right",
    meta?.sticky === "right" && cn(STICKY_BASE, "z-20 bg-zinc-50 dark:bg-zinc-900"),
    meta?.headerClassName,
  );
}

/** Classes of a body cell. Sticky cells take the row's background and hover colour. */
export function bodyCellClassName(meta: DataTableColumnMeta | undefined): string {
  return cn(
    "h-11 px-3 align-middle text-sm text-zinc-900 dark:text-zinc-100",
    !meta?.truncate && "whitespace-nowrap overflow-hidden text-ellipsis",
    meta?.align === "right" && "text-right",
    meta?.tone === "muted" && "text-zinc-500 dark:text-zinc-400",
    meta?.sticky === "right" &&
      cn(
        STICKY_BASE,
        "z-10 bg-white group-hover/row:bg-zinc-50 group-data-[state=selected]/row:bg-zinc-100",
        "dark:bg-zinc-950 dark:group-hover/row:bg-zinc-900 dark:group-data-[state=selected]/row:bg-zinc-800",
      ),
    meta?.cellClassName,
  );
}
