// A session's stored messages in the query cache, with their mapped history nodes: the messages
// query's data. Sync batches, the first page and earlier pages are all merged here.
import type { QueryClient } from "@tanstack/react-query";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { findMessageIndex, type SessionMessage } from "../session-message";
import { applyHistoryBatch, createHistoryTimeline, type HistoryTimeline } from "../session-timeline-mapper";
import type { Translate } from "../timeline-node";

export interface MessageCache {
  timeline(sessionId: string): HistoryTimeline | undefined;
  /** Merges messages (and a server total) into the session's cache; a missing cache starts empty. */
  merge(sessionId: string, messages: readonly SessionMessage[], total?: number): HistoryTimeline;
  /** Caches an empty list (total 0). */
  setEmpty(sessionId: string): void;
  drop(sessionId: string): void;
  has(sessionId: string, messageId: string): boolean;
}

export function createMessageCache(queryClient: QueryClient, t: Translate): MessageCache {
  const key = (sessionId: string) => sessionQueryKeys.messages(sessionId);
  const timeline = (sessionId: string) => queryClient.getQueryData<HistoryTimeline>(key(sessionId));
  return {
    timeline,
    merge(sessionId, messages, total = 0) {
      const current = timeline(sessionId) ?? createHistoryTimeline([], t);
      const next = applyHistoryBatch(current, messages, t, total);
      if (next !== current || !timeline(sessionId)) queryClient.setQueryData(key(sessionId), next);
      return next;
    },
    setEmpty(sessionId) {
      queryClient.setQueryData(key(sessionId), createHistoryTimeline([], t));
    },
    drop(sessionId) {
      queryClient.removeQueries({ queryKey: key(sessionId), exact: true });
    },
    has(sessionId, messageId) {
      const cached = timeline(sessionId);
      return !!cached && findMessageIndex(cached.messages, messageId) >= 0;
    },
  };
}
