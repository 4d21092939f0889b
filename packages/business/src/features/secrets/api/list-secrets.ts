// GET /secrets: the user's secrets (never their values).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { secretListSchema } from "./secret-records";

export async function listSecrets() {
  return parseRecord(secretListSchema, await consoleApi.requestJSON("/secrets"));
}

export const secretListQuery = () => queryOptions({ queryKey: consoleQueryKeys.secrets(), queryFn: listSecrets });

export const useSecretList = () => useQuery(secretListQuery());
