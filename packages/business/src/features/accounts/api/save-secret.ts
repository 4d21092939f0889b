// POST /secrets: stores a secret (the mailbox password) under a key. A plain call, not a TanStack
// mutation, so the value is never kept in the mutation cache; only the key list is invalidated.
import type { QueryClient } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord, text } from "../../../validation/record";

const savedSecretSchema = z.object({ secret_key: text() });

export async function saveSecret(
  client: QueryClient,
  secret: { key: string; value: string; description: string },
): Promise<string> {
  const reply = await consoleApi.requestJSON(
    "/secrets",
    { secret_key: secret.key, value: secret.value, replace_value: true, description: secret.description },
    "POST",
  );
  await client.invalidateQueries({ queryKey: consoleQueryKeys.secrets() });
  return parseRecord(savedSecretSchema, reply ?? {}).secret_key || secret.key;
}
