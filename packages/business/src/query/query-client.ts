import { MutationCache, QueryCache, QueryClient } from "@tanstack/react-query";
import { reportErrorLater } from "../api/error-report";

/** Reads stay fresh this long unless a page says otherwise. */
export const DEFAULT_STALE_TIME_MS = 60_000;

/**
 * The page's query client: no retries, no refetch on focus, 60 s freshness;
 * every failing query or mutation goes to the error reporter with `showError`.
 */
export function createConsoleQueryClient(showError: (text: string) => void): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({ onError: (error) => reportErrorLater(error, showError) }),
    mutationCache: new MutationCache({ onError: (error) => reportErrorLater(error, showError) }),
    defaultOptions: {
      queries: { retry: 0, refetchOnWindowFocus: false, staleTime: DEFAULT_STALE_TIME_MS },
      mutations: { retry: 0 },
    },
  });
}
