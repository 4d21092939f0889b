// GET /sessions (with the GET /sessions/ensure-main fallback for an empty list).
import { useEffect } from "react";
import { queryOptions, useQuery, type QueryClient } from "@tanstack/react-query";
import { consoleApi } from "@orvane/business/api/console-api";
import { authService } from "@orvane/business/auth/auth-service";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { readSessionList, sessionRecordSchema, type SessionRecord } from "../model/session-record";
import { readSessionSnapshot, writeSessionSnapshot } from "../model/session-snapshot";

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

/**
 * Starts reading the session list into `client` before the workspace renders (it joins that read
 * when it mounts). A failure is the workspace's to show and retry, as for its own read.
 */
export function prefetchSessionList(client: QueryClient): void {
  void client.prefetchQuery(sessionListQuery());
}

/** The session list; until the first answer, the signed-in user's snapshot of the last one. */
export function useSessionList() {
  const principalID = authService.getIdentity()?.userID ?? "";
  const query = useQuery({
    ...sessionListQuery(),
    placeholderData: () => readSessionSnapshot(principalID) ?? undefined,
  });
  const fresh = query.isPlaceholderData ? undefined : query.data;
  useEffect(() => {
    if (fresh) writeSessionSnapshot(principalID, fresh);
  }, [principalID, fresh]);
  return query;
}
