// GET /sessions/{id}/messages: the first page of 200 (and earlier pages on demand), merged into
// what the session's cache already holds.
import { useQuery } from "@tanstack/react-query";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { z } from "zod";
import { sessionMessageListSchema } from "../session-message";
import type { MessageCache } from "../model/message-cache";
import { int } from "../wire-fields";

export const MESSAGE_PAGE_SIZE = 200;

const pageSchema = z.object({ list: sessionMessageListSchema, total: int() });

export async function fetchMessagePage(sessionId: string, beforeMessageId = "") {
  const query = new URLSearchParams({ limit: String(MESSAGE_PAGE_SIZE) });
  if (beforeMessageId) query.set("before_message_id", beforeMessageId);
  const data = await consoleApi.requestJSON(`/sessions/${encodeURIComponent(sessionId)}/messages?${query}`);
  return pageSchema.parse(data);
}

export function useSessionMessages(sessionId: string, enabled: boolean, cache: MessageCache) {
  return useQuery({
    queryKey: sessionQueryKeys.messages(sessionId),
    queryFn: async () => {
      const page = await fetchMessagePage(sessionId);
      return cache.merge(sessionId, page.list, page.total);
    },
    enabled,
    staleTime: Infinity,
  });
}

/** Loads the page before the first cached message; answers how many messages it brought. */
export async function loadEarlierMessages(sessionId: string, cache: MessageCache): Promise<number> {
  const first = cache.timeline(sessionId)?.messages.at(0)?.id ?? "";
  const page = await fetchMessagePage(sessionId, first);
  const before = cache.timeline(sessionId)?.messages.length ?? 0;
  const after = cache.merge(sessionId, page.list, page.total).messages.length;
  return after - before;
}
