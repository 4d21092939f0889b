// Cache refreshes after skill changes.
import type { QueryClient } from "@tanstack/react-query";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { sessionQueryKeys } from "../../../query/session-query-keys";

/** The session option list, the session list and every paged session list. */
export function invalidateSessionLists(client: QueryClient) {
  return Promise.all([
    client.invalidateQueries({ queryKey: consoleQueryKeys.sessionOptions(), exact: true }),
    client.invalidateQueries({ queryKey: sessionQueryKeys.list() }),
    client.invalidateQueries({ queryKey: sessionQueryKeys.allPageLists() }),
  ]);
}

/** A skill's directory listings and files. */
export function invalidateSkillFiles(client: QueryClient, id: string) {
  return Promise.all([
    client.invalidateQueries({ queryKey: consoleQueryKeys.skillResourceDirectory(id).slice(0, 4) }),
    client.invalidateQueries({ queryKey: consoleQueryKeys.skillFilePreview(id).slice(0, 4) }),
  ]);
}

export const invalidateSkillList = (client: QueryClient) =>
  client.invalidateQueries({ queryKey: consoleQueryKeys.skills(), exact: true });

export const invalidateSkillDetail = (client: QueryClient, id: string) =>
  client.invalidateQueries({ queryKey: consoleQueryKeys.skillDetail(id) });
