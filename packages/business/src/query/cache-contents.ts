// Everything a query client holds, as one text: each query's key, data and error, and each
// mutation's key, variables, data, context and error. Tests search it for values (passwords, keys)
// that must never stay in the client once the call that carried them is over.
import type { QueryClient } from "@tanstack/react-query";

function plain(value: unknown): unknown {
  if (value instanceof Error) {
    const own: Record<string, unknown> = {};
    for (const key of Object.getOwnPropertyNames(value)) own[key] = (value as unknown as Record<string, unknown>)[key];
    return { ...own, name: value.name, message: value.message };
  }
  return value;
}

export function queryClientContents(client: QueryClient): string {
  const queries = client
    .getQueryCache()
    .getAll()
    .map((query) => ({ key: query.queryKey, data: query.state.data, error: plain(query.state.error) }));
  const mutations = client
    .getMutationCache()
    .getAll()
    .map((mutation) => ({
      key: mutation.options.mutationKey,
      variables: mutation.state.variables,
      data: mutation.state.data,
      context: mutation.state.context,
      error: plain(mutation.state.error),
    }));
  return JSON.stringify({ queries, mutations }, (_key, value: unknown) => plain(value));
}
