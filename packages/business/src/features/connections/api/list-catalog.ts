// GET /connector-channels/catalog: the connectors the user can open channels of; read only while
// the create dialog is open, and again every 30 s while it stays open.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { visibilityGatedPolling } from "../../../query/polling";
import { parseRecord } from "../../../validation/record";
import { connectorListSchema, type Connector } from "./connection-records";
import { CONNECTIONS_REFETCH_MS } from "./list-channels";

export async function listCatalog() {
  return parseRecord(connectorListSchema, await consoleApi.requestJSON("/connector-channels/catalog"));
}

export const catalogQuery = (enabled: boolean) =>
  queryOptions({
    queryKey: consoleQueryKeys.userConnectorChannelCatalog(),
    queryFn: listCatalog,
    enabled,
    ...visibilityGatedPolling<Connector[]>(CONNECTIONS_REFETCH_MS),
  });

export const useCatalog = (enabled: boolean) => useQuery(catalogQuery(enabled));
