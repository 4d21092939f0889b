// POST /connector-channels/auth/start. A plain call rather than a mutation: a form flow's input
// may hold credentials, and a mutation keeps its variables in the mutation cache after it settles.
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import { authResultSchema } from "./connection-records";

export interface StartAuthRequest {
  connector_card_id: string;
  connector_channel_id: string;
  flow_id: string;
  resource_key?: string;
  input?: Record<string, string>;
}

/** The start body: `resource_key` only when chosen, `input` only when it has a key. */
export function startAuthBody(
  ids: { cardId: string; channelId: string; flowId: string },
  resourceKey: string,
  input: Record<string, string> | undefined,
): StartAuthRequest {
  const body: StartAuthRequest = {
    connector_card_id: ids.cardId,
    connector_channel_id: ids.channelId,
    flow_id: ids.flowId,
  };
  if (resourceKey !== "") body.resource_key = resourceKey;
  if (input && Object.keys(input).length > 0) body.input = input;
  return body;
}

export async function startAuth(body: StartAuthRequest) {
  return parseRecord(authResultSchema, await consoleApi.requestJSON("/connector-channels/auth/start", body, "POST"));
}
