// Building blocks for the shapes of records read from the server or from
// storage. Absent (or null) fields take their defaults, integers accept a
// number or a decimal string, closed sets reject unlisted values and
// records drop unknown keys unless declared open.
import { z } from "zod";

/** Reads a base-10 integer from a number or a decimal string; anything else is 0. */
export function toInteger(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? Math.trunc(value) : 0;
  if (typeof value === "string") {
    const parsed = Number.parseInt(value.trim(), 10);
    return Number.isNaN(parsed) ? 0 : parsed;
  }
  return 0;
}

export function text(fallback = "") {
  return z
    .string()
    .nullish()
    .transform((value) => value ?? fallback);
}

/** A string that must be present (may still be empty). */
export function requiredText() {
  return z.string();
}

export function flag(fallback = false) {
  return z
    .boolean()
    .nullish()
    .transform((value) => value ?? fallback);
}

export function integer(fallback = 0) {
  return z
    .union([z.number(), z.string()])
    .nullish()
    .transform((value) => (value === null || value === undefined ? fallback : toInteger(value)));
}

/** A plain JSON number that may carry a fraction (percentages, rates). */
export function decimal(fallback = 0) {
  return z
    .number()
    .nullish()
    .transform((value) => value ?? fallback);
}

export function list<T extends z.ZodType>(item: T) {
  return z
    .array(item)
    .nullish()
    .transform((value): z.output<T>[] => value ?? []);
}

export function map<T extends z.ZodType>(value: T) {
  return z
    .record(z.string(), value)
    .nullish()
    .transform((entry): Record<string, z.output<T>> => entry ?? {});
}

/** A closed value set; an unlisted value fails. With a fallback, an absent value takes it. */
export function oneOf<const T extends readonly [string, ...string[]]>(values: T, fallback?: T[number]) {
  const base = z.enum(values);
  if (fallback === undefined) return base;
  return base.nullish().transform((value): T[number] => value ?? fallback);
}

export function record<T extends z.ZodRawShape>(shape: T) {
  return z.object(shape);
}

/** A record that keeps keys its description does not list. */
export function openRecord<T extends z.ZodRawShape>(shape: T) {
  return z.looseObject(shape);
}

/** A nested record that takes its all-default form when absent or null. */
export function defaulted<T extends z.ZodType>(schema: T) {
  return z.preprocess((value) => value ?? {}, schema);
}

/**
 * Validates data against a record description. A mismatch throws a plain
 * Error whose text describes it (never a server error).
 */
export function parseRecord<T extends z.ZodType>(schema: T, data: unknown): z.output<T> {
  const result = schema.safeParse(data);
  if (!result.success) throw new Error(z.prettifyError(result.error));
  return result.data;
}
