// POST /sessions/{id}/name
import { useMutation, useQueryClient, type InfiniteData } from "@tanstack/react-query";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { replaceSessionInPages } from "../model/session-list-groups";
import { sessionRecordSchema, type SessionRecord } from "../model/session-record";
import { refreshSessionPages, type SessionPage } from "./list-session-pages";

/** Longest session title accepted, in characters. */
export const MAX_SESSION_NAME_LENGTH = 200;

/** Why a title cannot be saved (a translation key), or null; checked before any call. */
export function sessionNameError(
  name: string,
): "sessionList.renameNameRequired" | "sessionList.renameNameTooLong" | null {
  const trimmed = name.trim();
  if (!trimmed) return "sessionList.renameNameRequired";
  if ([...trimmed].length > MAX_SESSION_NAME_LENGTH) return "sessionList.renameNameTooLong";
  return null;
}

export async function renameSession(sessionId: string, name: string): Promise<SessionRecord> {
  const error = sessionNameError(name);
  if (error) throw new Error(error);
  return sessionRecordSchema.parse(
    await consoleApi.requestJSON(`/sessions/${encodeURIComponent(sessionId)}/name`, { name: name.trim() }, "POST"),
  );
}

/** Renames; the cached entries take the answer's fields and the lists are fetched again. */
export function useRenameSession() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ sessionId, name }: { sessionId: string; name: string }) => renameSession(sessionId, name),
    onSuccess: (renamed) => {
      queryClient.setQueryData<SessionRecord[]>(sessionQueryKeys.list(), (list) =>
        list?.map((session) => (session.id === renamed.id ? { ...session, ...renamed } : session)),
      );
      queryClient.setQueriesData<InfiniteData<SessionPage>>(
        { queryKey: [...sessionQueryKeys.allPageLists(), "infinite"] },
        (data) => (data ? { ...data, pages: replaceSessionInPages(data.pages, renamed) } : data),
      );
      void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() });
      void refreshSessionPages(queryClient);
    },
  });
}
