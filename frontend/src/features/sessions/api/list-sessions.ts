// GET /sessions (with the GET /sessions/ensure-main fallback for an empty list).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { readSessionList, sessionRecordSchema, type SessionRecord } from "../model/session-record";

export async function fetchSessionList(): Promise<SessionRecord[]> {
  const list = readSessionList(await consoleApi.requestJSON("/sessions"));
  if (list.length > 0) return list;
  const main = sessionRecordSchema.parse(await consoleApi.requestJSON("/sessions/ensure-main"));
  return [main];
}

export const sessionListQuery = () =>
  queryOptions({
    queryKey: sessionQueryKeys.list(),
    queryFn: fetchSessionList,
    staleTime: 30_000,
    refetchOnReconnect: false,
  });

export function useSessionList() {
  return useQuery(sessionListQuery());
}
