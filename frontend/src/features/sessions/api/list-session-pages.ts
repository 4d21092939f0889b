// GET /sessions/page: the sidebar's endless list (20 a page) and the management page's table.
import {
  infiniteQueryOptions,
  keepPreviousData,
  queryOptions,
  useInfiniteQuery,
  useQuery,
  type InfiniteData,
  type InvalidateOptions,
  type QueryClient,
} from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { hasNextPage } from "../model/session-list-groups";
import { readSessionList, type SessionRecord } from "../model/session-record";
import { int } from "../wire-fields";

export const SIDEBAR_PAGE_SIZE = 20;

const pageSchema = z.object({
  items: z.preprocess((value) => value ?? [], z.unknown()).transform(readSessionList),
  page: int().transform((value) => value || 1),
  page_size: int().transform((value) => value || 20),
  total: int(),
});
export type SessionPage = { items: SessionRecord[]; page: number; page_size: number; total: number };

export async function fetchSessionPage(page: number, pageSize: number, query: string): Promise<SessionPage> {
  const params = new URLSearchParams({ page: String(page), page_size: String(pageSize) });
  const search = query.trim();
  if (search) params.set("query", search);
  return pageSchema.parse(await consoleApi.requestJSON(`/sessions/page?${params}`));
}

export const sessionPagesQuery = (query: string, pageSize = SIDEBAR_PAGE_SIZE) =>
  infiniteQueryOptions({
    queryKey: sessionQueryKeys.pageInfinite(query, pageSize),
    queryFn: ({ pageParam }) => fetchSessionPage(pageParam, pageSize, query),
    initialPageParam: 1,
    getNextPageParam: (last: SessionPage) =>
      hasNextPage(last.page, last.page_size, last.total) ? last.page + 1 : undefined,
  });

/** The sidebar's pages, loaded while the sidebar is open. */
export const useSessionPages = (query: string, enabled: boolean) =>
  useInfiniteQuery({ ...sessionPagesQuery(query), enabled, placeholderData: keepPreviousData });

export const sessionPageQuery = (page: number, pageSize: number, query: string) =>
  queryOptions({
    queryKey: sessionQueryKeys.page({ query, page, pageSize }),
    queryFn: () => fetchSessionPage(page, pageSize, query),
  });

/** One page of the management table; the previous page stays on screen while the next loads. */
export const useSessionPage = (page: number, pageSize: number, query: string) =>
  useQuery({ ...sessionPageQuery(page, pageSize, query), placeholderData: keepPreviousData });

/** An endless list cut back to its first page (the same object when it holds one page or none). */
export function firstPageOnly<T extends InfiniteData<SessionPage, number> | undefined>(data: T): T {
  if (!data || data.pages.length <= 1) return data;
  return { pages: data.pages.slice(0, 1), pageParams: data.pageParams.slice(0, 1) } as T;
}

/**
 * Marks every paged list stale so it reloads. An endless list reloads from its first page only:
 * reloading it as it stands would fetch again every page scrolled through (100 calls for 2,000
 * sessions); further pages load again as the list is scrolled.
 */
export function refreshSessionPages(queryClient: QueryClient, options?: InvalidateOptions): Promise<void> {
  queryClient.setQueriesData<InfiniteData<SessionPage, number>>(
    { queryKey: [...sessionQueryKeys.allPageLists(), "infinite"] },
    firstPageOnly,
  );
  return queryClient.invalidateQueries({ queryKey: sessionQueryKeys.allPageLists() }, options);
}
