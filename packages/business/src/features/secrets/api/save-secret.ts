// POST /secrets: save a secret. Deliberately a plain call rather than a mutation: a mutation keeps
// its variables (here the value) in the mutation cache after it settles. Callers invalidate the
// list themselves through `invalidateSecrets`.
import type { QueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import type { SecretSaveBody } from "../model/secret-form";
import { secretSchema } from "./secret-records";

export async function saveSecret(body: SecretSaveBody) {
  return parseRecord(secretSchema, await consoleApi.requestJSON("/secrets", body, "POST"));
}

export const invalidateSecrets = (client: QueryClient) =>
  client.invalidateQueries({ queryKey: consoleQueryKeys.secrets(), exact: true });
