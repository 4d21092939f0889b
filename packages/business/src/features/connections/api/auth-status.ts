// POST /connector-channels/auth/status: one poll of an auth session, or (refresh) a new QR code.
import { consoleApi } from "../../../api/console-api";
import { markErrorShown } from "../../../api/error-report";
import { parseRecord } from "../../../validation/record";
import { authResultSchema } from "./connection-records";

export interface AuthStatusRequest {
  auth_session_id: string;
  connector_card_id: string;
  connector_channel_id: string;
  flow_id: string;
  refresh: boolean;
}

/** The dialog shows every failure itself, so none reaches the global error toast. */
export async function authStatus(body: AuthStatusRequest) {
  try {
    return parseRecord(authResultSchema, await consoleApi.requestJSON("/connector-channels/auth/status", body, "POST"));
  } catch (error) {
    markErrorShown(error);
    throw error;
  }
}
