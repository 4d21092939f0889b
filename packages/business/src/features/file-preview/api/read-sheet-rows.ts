// GET /workspace/files/table/rows: one page of a sheet's rows.
import { infiniteQueryOptions } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { flag, integer, list, parseRecord, record, text } from "../../../validation/record";

export const ROWS_PAGE_SIZE = 200;

export const sheetRowsSchema = record({
  path: text(),
  sheet_index: integer(),
  sheet_name: text(),
  start_row: integer(),
  next_row: integer(),
  row_count: integer(),
  column_count: integer(),
  rows: list(
    z.array(
      z
        .string()
        .nullish()
        .transform((cell) => cell ?? ""),
    ),
  ),
  truncated: flag(),
});
export type SheetRows = z.output<typeof sheetRowsSchema>;

export interface SheetRowsRequest {
  path: string;
  sheetIndex: number;
  sheetName?: string;
  startRow: number;
  limit?: number;
}

export async function readSheetRows(request: SheetRowsRequest): Promise<SheetRows> {
  const query = new URLSearchParams({
    path: request.path,
    sheet_index: String(request.sheetIndex),
    start_row: String(request.startRow),
    limit: String(request.limit ?? ROWS_PAGE_SIZE),
  });
  if (request.sheetName) query.set("sheet_name", request.sheetName);
  return parseRecord(sheetRowsSchema, await consoleApi.requestJSON(`/workspace/files/table/rows?${query}`));
}

export type SheetRowsReader = (request: SheetRowsRequest) => Promise<SheetRows>;

/** Pages of a sheet from row 0, each next page starting at the previous answer's `next_row`. */
export function sheetRowsQuery(
  path: string,
  sheetIndex: number,
  sheetName: string,
  read: SheetRowsReader = readSheetRows,
) {
  return infiniteQueryOptions({
    queryKey: consoleQueryKeys.workspaceSheetRows(path, `${sheetIndex}:${sheetName}`),
    queryFn: ({ pageParam }) => read({ path, sheetIndex, sheetName, startRow: pageParam }),
    initialPageParam: 0,
    getNextPageParam: (last: SheetRows) =>
      last.truncated && last.next_row > last.start_row ? last.next_row : undefined,
    staleTime: 30_000,
  });
}
