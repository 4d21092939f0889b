// Shapes of the secret records the server sends. A record never holds a value: only whether one is
// stored and the server's masked preview.
import { z } from "zod";
import { flag, integer, record, text } from "../../../validation/record";

export const secretKeySchema = z.string().min(1).brand<"SecretKey">();
export type SecretKey = z.output<typeof secretKeySchema>;

export const secretSchema = record({
  secret_key: secretKeySchema,
  description: text(),
  has_value: flag(),
  value_preview: text(),
  created_at: integer(),
  updated_at: integer(),
});
export type Secret = z.output<typeof secretSchema>;

export const secretListSchema = z
  .array(secretSchema)
  .nullish()
  .transform((items) => items ?? []);

export const secretPath = (key: string) => `/secrets/${encodeURIComponent(key)}`;
