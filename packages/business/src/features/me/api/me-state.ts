// The signed-in user's state (GET /me/state), shared through the query cache.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { parseMeState, type MeState } from "../../../auth/identity";
import { consoleQueryKeys } from "../../../query/console-query-keys";

export function fetchMeState(): Promise<MeState> {
  return consoleApi.requestJSON("/me/state").then(parseMeState);
}

export const meStateQuery = () => queryOptions({ queryKey: consoleQueryKeys.meState(), queryFn: fetchMeState });

export function useMeState() {
  return useQuery(meStateQuery());
}
