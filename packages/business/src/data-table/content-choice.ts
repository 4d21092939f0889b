// Which of its states the list's content region shows.

/** The parts of a page's query the list reads (a TanStack Query result fits). */
export interface DataTableQueryState {
  isError?: boolean;
  error?: unknown;
  isLoading?: boolean;
  isPending?: boolean;
  refetch?: () => unknown;
}

export type ContentChoice = "error" | "loading" | "state" | "empty" | "table";

/** First match wins: error, loading, the page's own state, no rows, the table. */
export function chooseContent(input: {
  queryState?: DataTableQueryState;
  hasState: boolean;
  rowCount: number;
}): ContentChoice {
  const { queryState, hasState, rowCount } = input;
  if (queryState?.isError) return "error";
  if (queryState?.isLoading || queryState?.isPending) return hasState ? "state" : "loading";
  if (hasState) return "state";
  if (rowCount === 0) return "empty";
  return "table";
}

/** The error's trimmed message, else its trimmed text form, else "" (the caller's fallback). */
export function queryErrorText(error: unknown): string {
  if (error instanceof Error) return error.message.trim();
  if (typeof error === "string") return error.trim();
  return "";
}
