// GET /sessions/ensure-main: the user's main session (created by the server when missing).
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionRecordSchema, type SessionRecord } from "../model/session-record";

export async function ensureMainSession(): Promise<SessionRecord> {
  return sessionRecordSchema.parse(await consoleApi.requestJSON("/sessions/ensure-main"));
}
