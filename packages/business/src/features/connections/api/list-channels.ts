// GET /connector-channels: the user's connector channels, fetched again every 30 s while the page
// is shown and the document visible.
import { queryOptions, useQuery, type QueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { visibilityGatedPolling } from "../../../query/polling";
import { parseRecord } from "../../../validation/record";
import { connectorChannelListSchema, type ConnectorChannel } from "./connection-records";

export const CONNECTIONS_REFETCH_MS = 30_000;

export async function listChannels() {
  return parseRecord(connectorChannelListSchema, await consoleApi.requestJSON("/connector-channels"));
}

export const channelsQuery = () =>
  queryOptions({
    queryKey: consoleQueryKeys.userConnectorChannels(),
    queryFn: listChannels,
    ...visibilityGatedPolling<ConnectorChannel[]>(CONNECTIONS_REFETCH_MS),
  });

export const useChannels = () => useQuery(channelsQuery());

/** Marks my channels stale and fetches them again (the catalogue under the same prefix is left alone). */
export const invalidateChannels = (client: QueryClient) =>
  client.invalidateQueries({ queryKey: consoleQueryKeys.userConnectorChannels(), exact: true });
