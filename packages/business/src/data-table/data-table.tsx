import {
  flexRender,
  getCoreRowModel,
  useReactTable,
  type ColumnDef,
  type Row,
  type VisibilityState,
} from "@tanstack/react-table";
import { LoaderCircle, RefreshCw, TriangleAlert } from "lucide-react";
import {
  useDeferredValue,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type HTMLAttributes,
  type ReactNode,
} from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { EmptyState } from "../ui/feedback";
import { DataTableActions } from "./action-band";
import { bodyCellClassName, columnStyle, headerCellClassName, tableMinWidth } from "./column-meta";
import { chooseContent, queryErrorText, type DataTableQueryState } from "./content-choice";
import { TableSearchContext, type TableSearchBinding } from "./search-context";
import { filterRows, normaliseQuery } from "./search-text";
import { TruncatingCell } from "./truncating-cell";
import { rowWindow } from "./virtual-rows";

export interface DataTableSearch<T> {
  /** Controlled text; when absent the table keeps the text itself. */
  value?: string;
  onValueChange?: (value: string) => void;
  placeholder?: string;
  /** Shows a spinner in the input. */
  isPending?: boolean;
  /** `local` filters the rows here; `remote` shows them unfiltered (the page filters on the server). */
  mode?: "local" | "remote";
  getSearchText?: (record: T) => string;
}

export interface DataTableVirtualRows {
  /** Fixed height of one body row in pixels. */
  rowHeight: number;
  /** Rows drawn beyond each edge of the view; 8 when absent. */
  overscan?: number;
  /** Height of the scrolling body; 70vh when absent. */
  maxHeight?: string;
}

export type DataTableRowProps = HTMLAttributes<HTMLTableRowElement> & { [data: `data-${string}`]: string | undefined };

export interface DataTableProps<T> {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  columns: ColumnDef<T, any>[];
  data: readonly T[];
  getRowId: (record: T) => string;
  getRowProps?: (record: T) => DataTableRowProps;
  ariaLabel: string;
  title?: ReactNode;
  description?: ReactNode;
  /** The action band; the standard band with only the search when absent, none for `null`. */
  actions?: ReactNode;
  emptyState?: ReactNode;
  /** Replaces the table (a page's own loading or error view). */
  state?: ReactNode;
  queryState?: DataTableQueryState;
  /** `false` for no search; local search with defaults when absent. */
  search?: false | DataTableSearch<T>;
  /** Shown in a footer band (the page pages; the table never does). */
  pagination?: ReactNode;
  columnVisibility?: VisibilityState;
  /** Draws only the rows in view for long lists. */
  virtualRows?: DataTableVirtualRows;
  className?: string;
  headerClassName?: string;
  contentClassName?: string;
  tableClassName?: string;
}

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

export function DataTable<T>(props: DataTableProps<T>) {
  const { t, i18n } = useTranslation();
  const searchOption = props.search === false ? null : (props.search ?? {});
  const [ownText, setOwnText] = useState("");
  const text = searchOption?.value ?? ownText;
  const setText = (value: string) => {
    if (searchOption?.value === undefined) setOwnText(value);
    searchOption?.onValueChange?.(value);
  };
  const deferredText = useDeferredValue(text);
  const locale = i18n?.language;
  const local = searchOption !== null && searchOption.mode !== "remote";
  const query = local ? normaliseQuery(deferredText, locale) : "";
  const getSearchText = searchOption?.getSearchText;
  const rows = useMemo(
    () => filterRows(props.data, query, getSearchText, locale),
    [props.data, query, getSearchText, locale],
  );

  const table = useReactTable<T>({
    data: rows as T[],
    columns: props.columns,
    getCoreRowModel: getCoreRowModel(),
    getRowId: (record) => props.getRowId(record),
    state: props.columnVisibility ? { columnVisibility: props.columnVisibility } : {},
  });

  const binding: TableSearchBinding | null = searchOption
    ? { value: text, onValueChange: setText, placeholder: searchOption.placeholder, isPending: searchOption.isPending }
    : null;
  const choice = chooseContent({
    queryState: props.queryState,
    hasState: props.state !== undefined && props.state !== null,
    rowCount: rows.length,
  });

  let content: ReactNode;
  if (choice === "error") {
    const refetch = props.queryState?.refetch;
    content = (
      <EmptyState
        icon={<TriangleAlert />}
        title={t("common.readFailed")}
        description={queryErrorText(props.queryState?.error) || t("common.tryAgainLater")}
      >
        {refetch ? (
          <Button variant="outline" size="sm" onClick={() => void refetch()}>
            <RefreshCw />
            {t("common.refresh")}
          </Button>
        ) : null}
      </EmptyState>
    );
  } else if (choice === "loading") {
    content = (
      <EmptyState
        icon={<LoaderCircle className="animate-spin" />}
        title={t("common.reading")}
        description={t("common.loading")}
      />
    );
  } else if (choice === "state") {
    content = props.state;
  } else if (choice === "empty") {
    content = props.emptyState ?? <EmptyState title={t("common.noData")} />;
  } else {
    content = <TableBody table={table} props={props} />;
  }

  const hasHeader = props.title !== undefined || props.description !== undefined;
  const actions = props.actions === undefined ? <DataTableActions /> : props.actions;
  return (
    <TableSearchContext.Provider value={binding}>
      <section
        data-slot="data-table"
        data-content={choice}
        className={cn("flex min-w-0 flex-col gap-3", props.className)}
      >
        {hasHeader ? (
          <header className={cn("flex flex-col gap-1", props.headerClassName)}>
            {props.title !== undefined ? (
              <h1 className="text-lg font-semibold text-zinc-900 dark:text-zinc-100">{props.title}</h1>
            ) : null}
            {props.description !== undefined ? (
              <p className="text-sm text-zinc-500 dark:text-zinc-400">{props.description}</p>
            ) : null}
          </header>
        ) : null}
        {actions}
        <div
          data-slot="data-table-content"
          className={cn(
            "min-w-0 rounded-lg border border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-950",
            props.contentClassName,
          )}
        >
          {content}
        </div>
        {props.pagination ? (
          <footer data-slot="data-table-pagination" className="flex items-center justify-end gap-2">
            {props.pagination}
          </footer>
        ) : null}
      </section>
    </TableSearchContext.Provider>
  );
}

function TableBody<T>({ table, props }: { table: ReturnType<typeof useReactTable<T>>; props: DataTableProps<T> }) {
  const columns = table.getVisibleLeafColumns();
  const allRows = table.getRowModel().rows;
  const scroller = useRef<HTMLDivElement>(null);
  const virtual = props.virtualRows;
  const [view, setView] = useState({ scrollTop: 0, height: typeof window === "undefined" ? 800 : window.innerHeight });

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!virtual || !element) return;
    const measure = () => setView((old) => ({ ...old, height: element.clientHeight || old.height }));
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => observer?.disconnect();
  }, [virtual]);

  const window_ = virtual
    ? rowWindow({
        count: allRows.length,
        rowHeight: virtual.rowHeight,
        scrollTop: view.scrollTop,
        viewportHeight: view.height,
        overscan: virtual.overscan ?? 8,
      })
    : { start: 0, end: allRows.length, paddingTop: 0, paddingBottom: 0 };
  const shown = virtual ? allRows.slice(window_.start, window_.end) : allRows;

  return (
    <div
      ref={scroller}
      data-slot="data-table-scroll"
      className="relative overflow-auto rounded-lg"
      style={virtual ? { maxHeight: virtual.maxHeight ?? "70vh" } : undefined}
      onScroll={
        virtual ? (event) => setView((old) => ({ ...old, scrollTop: event.currentTarget.scrollTop })) : undefined
      }
    >
      <table
        aria-label={props.ariaLabel}
        aria-rowcount={virtual ? allRows.length + 1 : undefined}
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
