// GET /workspace/files/table/workbook: the sheets of a workspace spreadsheet.
import { queryOptions } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { integer, list, parseRecord, record, text } from "../../../validation/record";

export const workbookSchema = record({
  name: text(),
  path: text(),
  sheets: list(record({ index: integer(), name: text(), row_count: integer(), column_count: integer() })),
});
export type Workbook = z.output<typeof workbookSchema>;

export async function readWorkbook(path: string): Promise<Workbook> {
  return parseRecord(
    workbookSchema,
    await consoleApi.requestJSON(`/workspace/files/table/workbook?${new URLSearchParams({ path })}`),
  );
}

export function workbookQuery(path: string) {
  return queryOptions({
    queryKey: consoleQueryKeys.workspaceWorkbook(path),
    queryFn: () => readWorkbook(path),
    staleTime: 30_000,
  });
}
