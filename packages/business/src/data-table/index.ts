/**
 * The console's one list component: a thin shell over TanStack Table.
 *
 * It neither sorts nor pages: pass `data` already ordered (and sliced, when the page
 * pages) and put your pager in `pagination`.
 *
 *   const columns: ColumnDef<Tool>[] = [
 *     { accessorKey: "name", header: () => t("common.name"), meta: { width: "primary" },
 *       cell: ({ row }) => <PrimaryCell icon={<Wrench />}>{row.original.name}</PrimaryCell> },
 *     { accessorKey: "description", header: () => t("common.description"), meta: { width: "content", tone: "muted", truncate: true } },
 *     { id: "actions", header: () => t("common.actions"), meta: { width: "actions", align: "right", sticky: "right" },
 *       cell: ({ row }) => <RowActions><RowActionButton label={t("common.delete")} icon={<Trash2 />} variant="destructive" onClick={...} /></RowActions> },
 *   ];
 *   <DataTable
 *     ariaLabel={t("menu.tools")} title={t("menu.tools")}
 *     columns={columns} data={tools} getRowId={(tool) => tool.id}
 *     getRowProps={(tool) => ({ "data-tool-id": tool.id })}
 *     queryState={query}                      // isError / error / isLoading / isPending / refetch
 *     search={{ placeholder: t("..."), getSearchText: (tool) => tool.name }}   // or false; mode "remote" to filter on the server
 *     actions={<DataTableActions filters={<Select .../>} commands={<Button>...</Button>} />}
 *     emptyState={<EmptyState title={...} />}
 *   />
 *
 * Column `meta` (typed on TanStack's ColumnMeta): `width` (primary, secondary, reference,
 * compact [default], timestamp, actions, content), `align: "right"`, `sticky: "right"`,
 * `tone: "muted"`, `truncate` (wrap cells in a TruncatingCell), `cellClassName`,
 * `headerClassName`. Cells whose content is empty (null, "", whitespace) show a muted "-".
 * Cell functions are called directly; a cell needing hooks returns a component element.
 *
 * Content region, first match wins: query error (retry button when `refetch` is given) ->
 * query loading/pending (`state` if given, else a spinner) -> `state` -> no rows after
 * filtering (`emptyState`) -> the table.
 *
 * Search: absent = local search over the default search text (all strings, numbers and
 * booleans of the record to depth 4, credential-like keys skipped); `value`/`onValueChange`
 * make it controlled. The standard action band (`DataTableActions`) draws the search input
 * wired to the table; pass `actions={null}` for no band at all.
 *
 * Row states: rows hover; `getRowProps` may add `data-state="selected"` (selected colour,
 * sticky cells follow) and data attributes. Long lists pass `virtualRows={{ rowHeight }}`
 * to draw only the rows in view plus an overscan.
 */
export {
  DataTable,
  type DataTableProps,
  type DataTableRowProps,
  type DataTableSearch,
  type DataTableVirtualRows,
} from "./data-table";
export { DataTableActions, type DataTableActionsProps } from "./action-band";
export { SearchInput, type SearchInputProps } from "./search-input";
export { RowActionButton, RowActions, type RowActionButtonProps } from "./row-action-button";
export { PrimaryCell } from "./primary-cell";
export { TruncatingCell } from "./truncating-cell";
export { type DataTableColumnMeta, type WidthToken, WIDTH_TOKENS, tableMinWidth, widthToken } from "./column-meta";
export { defaultSearchText } from "./search-text";
export type { DataTableQueryState } from "./content-choice";
export type { ColumnDef } from "@tanstack/react-table";
