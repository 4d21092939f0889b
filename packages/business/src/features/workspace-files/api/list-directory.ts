// GET /workspace/files: one folder of the workspace.
import { queryOptions } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { flag, integer, list, oneOf, parseRecord, record, requiredText, text } from "../../../validation/record";

export const workspaceEntrySchema = record({
  path: requiredText(),
  name: text(),
  type: oneOf(["directory", "file"]),
  kind: text(),
  description: text(),
  size: integer(),
  updated_at: integer(),
  previewable: flag(),
  downloadable: flag(),
  meta: z
    .record(z.string(), z.unknown())
    .nullish()
    .transform((meta) => meta ?? {}),
});
export type WorkspaceEntry = z.output<typeof workspaceEntrySchema>;

export const directoryListingSchema = record({ path: text("."), entries: list(workspaceEntrySchema) });
export type DirectoryListing = z.output<typeof directoryListingSchema>;

export const DIRECTORY_STALE_MS = 30_000;

export async function listDirectory(path = ".", includeHidden = false): Promise<DirectoryListing> {
  const query = new URLSearchParams({ path: path || "." });
  if (includeHidden) query.set("include_hidden", "true");
  return parseRecord(directoryListingSchema, await consoleApi.requestJSON(`/workspace/files?${query}`));
}

export function directoryQuery(path: string, includeHidden: boolean) {
  return queryOptions({
    queryKey: consoleQueryKeys.workspaceDirectory(path, includeHidden),
    queryFn: () => listDirectory(path, includeHidden),
    staleTime: DIRECTORY_STALE_MS,
  });
}
