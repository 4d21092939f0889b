// Deleting a session: POST /sessions/{id}/commands with "/delete".
import { useMutation, useQueryClient, type InfiniteData } from "@tanstack/react-query";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { removeSessionFromPages } from "../model/session-list-groups";
import type { SessionRecord } from "../model/session-record";
import { refreshSessionPages, type SessionPage } from "./list-session-pages";
import { runSessionCommand } from "./run-session-command";

/** Deletes; the session leaves every cached list at once and the lists are fetched again. */
export function useDeleteSession(onDeleted?: (sessionId: string) => void) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (sessionId: string) => {
      await runSessionCommand(sessionId, "/delete");
      return sessionId;
    },
    onSuccess: (sessionId) => {
      queryClient.setQueryData<SessionRecord[]>(sessionQueryKeys.list(), (list) =>
        list?.filter((session) => session.id !== sessionId),
      );
      queryClient.setQueriesData<InfiniteData<SessionPage>>(
        { queryKey: [...sessionQueryKeys.allPageLists(), "infinite"] },
        (data) => (data ? { ...data, pages: removeSessionFromPages(data.pages, sessionId) } : data),
      );
      queryClient.removeQueries({ queryKey: sessionQueryKeys.messages(sessionId) });
      queryClient.removeQueries({ queryKey: sessionQueryKeys.meta(sessionId) });
      onDeleted?.(sessionId);
      void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() });
      void refreshSessionPages(queryClient);
    },
  });
}
