import type { ColumnDef, VisibilityState } from "@tanstack/react-table";
import { LoaderCircle, RefreshCw, TriangleAlert } from "lucide-react";
import { useDeferredValue, useMemo, useState, type HTMLAttributes, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { EmptyState } from "../ui/feedback";
import { DataTableActions } from "./action-band";
import { chooseContent, queryErrorText, type DataTableQueryState } from "./content-choice";
import { TableSearchContext, type TableSearchBinding } from "./search-context";
import { filterRows, normaliseQuery } from "./search-text";
import { TableBody } from "./table-body";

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
    content = <TableBody records={rows} props={props} />;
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
