// Field readers for session records, on top of the console's record helpers.
import { z } from "zod";
import { flag, integer, list, map, text, toInteger } from "@orvane/business/validation/record";

export const str = text;
export const bool = flag;
export const int = integer;

/** A plain JSON object, {} when absent or null. */
export function jsonObject() {
  return map(z.unknown());
}

export function stringList() {
  return list(z.string());
}

/** An integer that stays absent when absent. */
export function optionalInt() {
  return z
    .union([z.number(), z.string()])
    .nullish()
    .transform((value) => (value === null || value === undefined ? undefined : toInteger(value)));
}

/** An optional field that servers may send as null: null reads as absent. */
export function absentIfNull<T extends z.ZodTypeAny>(schema: T) {
  return z.preprocess((value) => (value === null ? undefined : value), schema.optional());
}
