// POST /connector-channels/auth/cancel: ends an auth session the user walked away from.
import { consoleApi } from "../../../api/console-api";
import { parseRecord } from "../../../validation/record";
import { authCancelResultSchema } from "./connection-records";

export interface CancelAuthRequest {
  auth_session_id: string;
  connector_card_id: string;
  connector_channel_id: string;
}

export async function cancelAuth(body: CancelAuthRequest) {
  return parseRecord(
    authCancelResultSchema,
    await consoleApi.requestJSON("/connector-channels/auth/cancel", body, "POST"),
  );
}
