import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { lazy, Suspense, useState } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { sheetRowsQuery } from "../api/read-sheet-rows";
import type { PreviewSheet } from "../model/preview-record";
import type { WorkspaceReaders } from "../model/preview-source";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { PreviewFailure, PreviewLoading } from "./preview-states";

const RevoSheetGrid = lazy(() => import("./revo-sheet-grid"));

function sheetTitle(name: string, number: number, t: (key: string, options?: Record<string, unknown>) => string) {
  return name || t("filePreview.surface.sheetFallback", { number });
}

/** Sheets that came with the preview record: plain striped tables. */
export function InlineSheets({ sheets }: { sheets: PreviewSheet[] }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-6 p-4" data-testid="file-preview-sheets">
      {sheets.map((sheet, index) => (
        <section key={index} className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold text-zinc-900 dark:text-zinc-100">
            {sheetTitle(sheet.name, index + 1, t)}
          </h3>
          <div className="overflow-x-auto rounded-md border border-zinc-200 dark:border-zinc-800">
            <table className="min-w-full text-sm">
              <tbody>
                {sheet.rows.map((row, r) => (
                  <tr key={r} className="odd:bg-white even:bg-zinc-50 dark:odd:bg-zinc-950 dark:even:bg-zinc-900">
                    {row.map((cell, c) => (
                      <td
                        key={c}
                        className="border-r border-zinc-100 px-2 py-1 whitespace-nowrap text-zinc-800 last:border-r-0 dark:border-zinc-800 dark:text-zinc-200"
                      >
                        {cell}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </section>
      ))}
    </div>
  );
}

function isDark(): boolean {
  return typeof document !== "undefined" && document.documentElement.classList.contains("dark");
}

function SheetRowsGrid({
  readers,
  sheetIndex,
  sheetName,
  reportedColumns,
}: {
  readers: WorkspaceReaders;
  sheetIndex: number;
  sheetName: string;
  reportedColumns: number;
}) {
  const { t } = useTranslation();
  const rows = useInfiniteQuery(sheetRowsQuery(readers.path, sheetIndex, sheetName, readers.readRows));
  if (rows.isPending) return <PreviewLoading label={t("filePreview.surface.loadingWorkbook")} />;
  if (rows.isError) {
    return (
      <PreviewFailure
        title={t("filePreview.surface.spreadsheetLoadingFailedDescription")}
        description={pageErrorText(rows.error, t("filePreview.rowsLoadFailed"))}
      />
    );
  }
  const pages = rows.data.pages;
  const all = pages.flatMap((page) => page.rows);
  const last = pages[pages.length - 1];
  const columnCount = Math.max(reportedColumns, last?.column_count ?? 0, ...all.map((row) => row.length), 1);
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="text-xs text-zinc-500 dark:text-zinc-400" data-testid="file-preview-grid-size">
        {all.length} {t("filePreview.surface.ok")} {columnCount} {t("filePreview.surface.columnsSuffix")}
      </div>
      <Suspense fallback={<PreviewLoading label={t("filePreview.surface.loadingWorkbook")} />}>
        <RevoSheetGrid rows={all} columnCount={columnCount} dark={isDark()} />
      </Suspense>
      {rows.isFetchNextPageError ? (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          {/* The query keeps its loaded pages when a later page fails; the error is still set. */}
          {pageErrorText((rows as { error: unknown }).error, t("filePreview.rowsLoadFailed"))}
        </p>
      ) : null}
      <div className="flex justify-center py-1">
        {last?.truncated ? (
          <Button
            variant="outline"
            size="sm"
            disabled={rows.isFetchingNextPage}
            onClick={() => void rows.fetchNextPage()}
          >
            {rows.isFetchingNextPage ? t("filePreview.surface.loadingMoreRows") : t("filePreview.surface.loadMore")}
          </Button>
        ) : (
          <span className="text-xs text-zinc-500 dark:text-zinc-400">
            {t("filePreview.surface.allDisplayableRowsLoaded")}
          </span>
        )}
      </div>
    </div>
  );
}

/** A workspace spreadsheet read through the workbook and rows calls, sheet by sheet. */
export function WorkbookView({ readers }: { readers: WorkspaceReaders }) {
  const { t } = useTranslation();
  const workbook = useQuery({
    queryKey: consoleQueryKeys.workspaceWorkbook(readers.path),
    queryFn: readers.readWorkbook,
    staleTime: 30_000,
  });
  const [selected, setSelected] = useState(0);
  if (workbook.isPending) return <PreviewLoading label={t("filePreview.surface.loadingWorkbook")} />;
  if (workbook.isError || workbook.data.sheets.length === 0) {
    return (
      <PreviewFailure
        title={t("filePreview.surface.spreadsheetPreviewDescription")}
        description={
          workbook.isError ? pageErrorText(workbook.error) : t("filePreview.surface.spreadsheetEmptyDescription")
        }
      />
    );
  }
  const sheets = workbook.data.sheets;
  const sheet = sheets[Math.min(selected, sheets.length - 1)];
  return (
    <div className="flex h-full flex-col gap-3 p-3">
      <div role="tablist" className="flex flex-wrap gap-1">
        {sheets.map((entry, position) => (
          <button
            key={`${entry.index}:${entry.name}`}
            type="button"
            role="tab"
            aria-selected={entry === sheet}
            onClick={() => setSelected(position)}
            className={cn(
              "rounded-md px-2.5 py-1 text-xs font-medium text-zinc-600 hover:bg-zinc-100 dark:text-zinc-400 dark:hover:bg-zinc-800",
              entry === sheet &&
                "bg-zinc-900 text-white hover:bg-zinc-900 dark:bg-zinc-100 dark:text-zinc-900 dark:hover:bg-zinc-100",
            )}
          >
            {sheetTitle(entry.name, entry.index + 1, t)}
          </button>
        ))}
      </div>
      <SheetRowsGrid
        key={`${sheet.index}:${sheet.name}`}
        readers={readers}
        sheetIndex={sheet.index}
        sheetName={sheet.name}
        reportedColumns={sheet.column_count}
      />
    </div>
  );
}
