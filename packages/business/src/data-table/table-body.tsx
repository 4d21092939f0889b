// The table itself: header, colgroup and body rows. For long lists only the rows in view (plus an
// overscan) are handed to TanStack Table, so its row model, like the document, holds a few dozen
// rows whatever the length of the list.
import { flexRender, getCoreRowModel, useReactTable, type Row } from "@tanstack/react-table";
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { cn } from "../ui/cn";
import { bodyCellClassName, columnStyle, headerCellClassName, tableMinWidth } from "./column-meta";
import type { DataTableProps, DataTableVirtualRows } from "./data-table";
import { canObserveSize, observeSize } from "./size-observer";
import { TruncatingCell } from "./truncating-cell";
import { expectedViewHeight, firstRowAt, rowWindow } from "./virtual-rows";

const DEFAULT_MAX_HEIGHT = "70vh";
const DEFAULT_OVERSCAN = 8;

// Cell functions are called as plain functions, so that an empty result can be seen
// and shown as "-"; a cell that needs hooks returns a component element instead.
function renderCell<C>(cell: unknown, context: C): ReactNode {
  if (typeof cell === "function" && !(cell.prototype && "isReactComponent" in cell.prototype)) {
    return (cell as (context: C) => ReactNode)(context);
  }
  return flexRender(cell as never, context as never) as ReactNode;
}

function isEmptyContent(content: ReactNode): boolean {
  if (content === null || content === undefined || content === false) return true;
  if (typeof content === "string") return content.trim() === "";
  return false;
}

/** Where a long list's scroller stands: its first row in view and its height. */
function useRowView(scroller: RefObject<HTMLDivElement | null>, virtual: DataTableVirtualRows | undefined) {
  const [view, setView] = useState(() => ({
    first: 0,
    height:
      typeof window === "undefined"
        ? 800
        : expectedViewHeight(virtual?.maxHeight ?? DEFAULT_MAX_HEIGHT, window.innerHeight),
  }));
  const active = virtual !== undefined;
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!active || !element) return;
    const take = () => {
      const height = element.clientHeight;
      setView((old) => (height > 0 && height !== old.height ? { ...old, height } : old));
    };
    // The observer reports after layout; reading the height here would force one mid-render.
    if (canObserveSize()) return observeSize(element, take);
    take();
  }, [scroller, active]);
  const onScroll = (top: number) => {
    const first = firstRowAt(top, virtual?.rowHeight ?? 0);
    setView((old) => (old.first === first ? old : { ...old, first }));
  };
  return { view, onScroll };
}

export function TableBody<T>({ records, props }: { records: readonly T[]; props: DataTableProps<T> }) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtual = props.virtualRows;
  const { view, onScroll } = useRowView(scroller, virtual);

  const window_ = virtual
    ? rowWindow({
        count: records.length,
        rowHeight: virtual.rowHeight,
        scrollTop: view.first * virtual.rowHeight,
        viewportHeight: view.height,
        overscan: virtual.overscan ?? DEFAULT_OVERSCAN,
      })
    : { start: 0, end: records.length, paddingTop: 0, paddingBottom: 0 };
  const shownRecords = useMemo(
    () => (virtual ? records.slice(window_.start, window_.end) : records),
    [records, virtual, window_.start, window_.end],
  );

  const table = useReactTable<T>({
    data: shownRecords as T[],
    columns: props.columns,
    getCoreRowModel: getCoreRowModel(),
    getRowId: (record) => props.getRowId(record),
    state: props.columnVisibility ? { columnVisibility: props.columnVisibility } : {},
  });
  const columns = table.getVisibleLeafColumns();
  const shown = table.getRowModel().rows;

  return (
    <div
      ref={scroller}
      data-slot="data-table-scroll"
      className="relative overflow-auto rounded-lg"
      style={virtual ? { maxHeight: virtual.maxHeight ?? DEFAULT_MAX_HEIGHT } : undefined}
      onScroll={virtual ? (event) => onScroll(event.currentTarget.scrollTop) : undefined}
    >
      <table
        aria-label={props.ariaLabel}
        aria-rowcount={virtual ? records.length + 1 : undefined}
        className={cn("w-full table-fixed border-separate border-spacing-0", props.tableClassName)}
        style={{ minWidth: tableMinWidth(columns.length) }}
      >
        <colgroup>
          {columns.map((column) => (
            <col
              key={column.id}
              data-width={column.columnDef.meta?.width ?? "compact"}
              style={columnStyle(column.columnDef.meta)}
            />
          ))}
        </colgroup>
        <thead>
          {table.getHeaderGroups().map((group) => (
            <tr key={group.id}>
              {group.headers.map((header) => (
                <th
                  key={header.id}
                  scope="col"
                  className={cn(
                    "sticky top-0 z-20 border-b border-zinc-200 bg-zinc-50 dark:border-zinc-800 dark:bg-zinc-900",
                    headerCellClassName(header.column.columnDef.meta),
                    header.column.columnDef.meta?.sticky === "right" && "z-30",
                  )}
                >
                  {header.isPlaceholder ? null : flexRender(header.column.columnDef.header, header.getContext())}
                </th>
              ))}
            </tr>
          ))}
        </thead>
        <tbody>
          {window_.paddingTop > 0 ? (
            <tr aria-hidden data-slot="data-table-spacer" style={{ height: window_.paddingTop }} />
          ) : null}
          {shown.map((row, index) => (
            <BodyRow
              key={row.id}
              row={row}
              props={props}
              rowIndex={virtual ? window_.start + index + 2 : undefined}
              height={virtual?.rowHeight}
            />
          ))}
          {window_.paddingBottom > 0 ? (
            <tr aria-hidden data-slot="data-table-spacer" style={{ height: window_.paddingBottom }} />
          ) : null}
        </tbody>
      </table>
    </div>
  );
}

function BodyRow<T>({
  row,
  props,
  rowIndex,
  height,
}: {
  row: Row<T>;
  props: DataTableProps<T>;
  rowIndex?: number;
  height?: number;
}) {
  const extra = props.getRowProps?.(row.original) ?? {};
  return (
    <tr
      {...extra}
      data-slot="data-table-row"
      aria-rowindex={rowIndex}
      style={height ? { height, ...extra.style } : extra.style}
      className={cn(
        "group/row transition-colors hover:bg-zinc-50 data-[state=selected]:bg-zinc-100 dark:hover:bg-zinc-900 dark:data-[state=selected]:bg-zinc-800",
        "[&>td]:border-b [&>td]:border-zinc-100 last:[&>td]:border-b-0 dark:[&>td]:border-zinc-800/70",
        extra.className,
      )}
    >
      {row.getVisibleCells().map((cell) => {
        const meta = cell.column.columnDef.meta;
        const content = renderCell(cell.column.columnDef.cell, cell.getContext());
        return (
          <td key={cell.id} className={bodyCellClassName(meta)}>
            {isEmptyContent(content) ? (
              <span data-slot="data-table-empty-cell" className="text-zinc-400 dark:text-zinc-500">
                -
              </span>
            ) : meta?.truncate ? (
              <TruncatingCell>{content}</TruncatingCell>
            ) : (
              content
            )}
          </td>
        );
      })}
    </tr>
  );
}
