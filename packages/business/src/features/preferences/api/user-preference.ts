// The signed-in user's interaction preferences, kept on the server.
import { z } from "zod";
import { consoleApi, type ConsoleApi } from "../../../api/console-api";
import { list, oneOf, parseRecord } from "../../../validation/record";

export const userPreferenceSchema = z.object({
  response_language_mode: oneOf(["zh", "en"], "zh"),
  reply_detail: oneOf(["concise", "normal", "detailed"], "concise"),
  workflow_style: oneOf(["direct", "plan_first"], "direct"),
  stable_rules: list(z.string()),
});

/** Kept in the server's snake_case: the record travels back unchanged on save. */
export type UserPreference = z.output<typeof userPreferenceSchema>;

export function fetchUserPreference(api: ConsoleApi = consoleApi): Promise<UserPreference> {
  return api.requestJSON("/me/preferences").then((data) => parseRecord(userPreferenceSchema, data));
}

export function saveUserPreference(preference: UserPreference, api: ConsoleApi = consoleApi): Promise<UserPreference> {
  return api.requestJSON("/me/preferences", preference, "POST").then((data) => parseRecord(userPreferenceSchema, data));
}
