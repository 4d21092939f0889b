// GET /secrets: the user's secrets, for the login key picker (key, description, whether a value is set).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { flag, list, parseRecord, text } from "../../../validation/record";

const secretSummarySchema = z.object({ secret_key: text(), description: text(), has_value: flag() });
export type SecretSummary = z.output<typeof secretSummarySchema>;

const secretListSchema = list(secretSummarySchema);

export const listSecrets = () =>
  consoleApi.requestJSON("/secrets").then((data) => parseRecord(secretListSchema, data ?? []));

export const secretsQuery = () => queryOptions({ queryKey: consoleQueryKeys.secrets(), queryFn: listSecrets });

export const useSecretSummaries = (enabled: boolean) => useQuery({ ...secretsQuery(), enabled });
