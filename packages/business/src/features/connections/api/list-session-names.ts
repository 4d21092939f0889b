// GET /sessions, read only for the names of the channels' dedicated sessions.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { openRecord, parseRecord, text } from "../../../validation/record";

const sessionNamesSchema = z
  .array(openRecord({ id: z.string(), name: text() }))
  .nullish()
  .transform((items) => new Map((items ?? []).map((session) => [session.id, session.name.trim()])));

export async function listSessionNames(): Promise<Map<string, string>> {
  return parseRecord(sessionNamesSchema, await consoleApi.requestJSON("/sessions"));
}

export const sessionNamesQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.sessionOptions(), queryFn: listSessionNames, staleTime: 30_000 });

export const useSessionNames = () => useQuery(sessionNamesQuery());
