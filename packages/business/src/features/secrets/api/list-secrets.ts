// GET /secrets: the user's secrets (never their values). This feature owns the list; other pages
// (the e-mail accounts' key picker) read it through the feature's index so the one cache entry is
// always parsed by the one schema.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { secretListSchema } from "./secret-records";

export async function listSecrets() {
  return parseRecord(secretListSchema, await consoleApi.requestJSON("/secrets"));
}

export const secretListQuery = () => queryOptions({ queryKey: consoleQueryKeys.secrets(), queryFn: listSecrets });

/** The secret list; `enabled` false leaves it unread until a page needs it (a closed picker). */
export const useSecretList = (enabled = true) => useQuery({ ...secretListQuery(), enabled });
