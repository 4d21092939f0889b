// The server's public setup state (GET /setup). Only the fields read so far are
// described; the setup wizard extends this record.
import { z } from "zod";
import { consoleApi, type ConsoleApi } from "../api/console-api";
import { flag, parseRecord } from "../validation/record";

export const setupStateSchema = z.object({
  completed: flag(),
  admin_required: flag(),
});

export type SetupState = z.output<typeof setupStateSchema>;

export function fetchSetupState(api: ConsoleApi = consoleApi): Promise<SetupState> {
  return api.requestPublicJSON("/setup").then((data) => parseRecord(setupStateSchema, data));
}

/** A server without an administrator is set up before anyone signs in. */
export function needsAdministrator(state: SetupState): boolean {
  return !state.completed && state.admin_required;
}
