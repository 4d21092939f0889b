import type { QueryClient } from "@tanstack/react-query";
import { consoleQueryKeys } from "./console-query-keys";
import { sessionQueryKeys } from "./session-query-keys";

/**
 * Refreshes everything a session may choose from (session options, the
 * session list and every paged list); resolves when all three are done.
 */
export async function invalidateSessionChoices(queryClient: QueryClient): Promise<void> {
  await Promise.all([
    queryClient.invalidateQueries({ queryKey: consoleQueryKeys.sessionOptions() }),
    queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() }),
    queryClient.invalidateQueries({ queryKey: sessionQueryKeys.allPageLists() }),
  ]);
}
