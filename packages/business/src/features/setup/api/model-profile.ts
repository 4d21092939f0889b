// The model profile record shared by the model calls.
import { z } from "zod";
import { flag, integer, map, requiredText, text } from "../../../validation/record";

export const modelProfileSchema = z.object({
  id: requiredText(),
  model_name: text(),
  provider_type: text(),
  real_name: text(),
  base_url: text(),
  api_key: text(),
  timeout_seconds: integer(),
  is_default: flag(),
  capabilities: map(z.unknown()),
  default_policy: map(z.unknown()),
  headers: map(z.unknown()).transform((headers) =>
    Object.fromEntries(
      Object.entries(headers).filter((entry): entry is [string, string] => typeof entry[1] === "string"),
    ),
  ),
  description: text(),
});
export type ModelProfile = z.output<typeof modelProfileSchema>;
