// Shapes of the trigger records the server sends. `config` is open: its keys depend on the kind and
// are read through the schedule model.
import { z } from "zod";
import { flag, integer, oneOf, parseRecord, record, text } from "../../../validation/record";

export const triggerIdSchema = z.string().min(1).brand<"TriggerId">();
export type TriggerId = z.output<typeof triggerIdSchema>;

export const triggerSchema = record({
  id: triggerIdSchema,
  type: oneOf(["timer", "external"] as const),
  key: text(),
  name: text(),
  enabled: flag(),
  target_session_id: text(),
  context_scope: oneOf(["full", "sliced", "notify"] as const, "full"),
  activation_message: text(),
  config: z
    .record(z.string(), z.unknown())
    .nullish()
    .transform((v) => v ?? {}),
  expires_at: integer(),
  max_fire_count: integer(),
  fire_count: integer(),
  next_fire_at: integer(),
  last_fire_at: integer(),
  last_error: text(),
  payload: text(),
  user_id: text(),
  token_once: text(),
  created_at: integer(),
  updated_at: integer(),
});
export type Trigger = z.output<typeof triggerSchema>;
export type TriggerKind = Trigger["type"];
export type ContextScope = Trigger["context_scope"];

export const triggerListSchema = z
  .array(triggerSchema)
  .nullish()
  .transform((items) => items ?? []);

export const fireResultSchema = record({ event_id: text(), trigger: triggerSchema });
export type FireResult = z.output<typeof fireResultSchema>;

export const parseTrigger = (data: unknown) => parseRecord(triggerSchema, data);

export const triggerPath = (id: TriggerId, suffix = "") => `/triggers/${encodeURIComponent(id)}${suffix}`;
