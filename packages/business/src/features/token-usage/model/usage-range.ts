// The period the usage page shows, and the query it becomes.
import { addDays, differenceInCalendarDays, format, isValid, parse } from "date-fns";

export const PRESET_RANGES = ["today", "week", "month", "year"] as const;
export type PresetRange = (typeof PRESET_RANGES)[number];
export type UsageRange = PresetRange | "custom";

export type RangeSelection = { range: PresetRange } | { range: "custom"; startDate: string; endDate: string };

export const INITIAL_SELECTION: RangeSelection = { range: "today" };
export const MAX_SPAN_DAYS = 365;
const DAY_FORMAT = "yyyy-MM-dd";

export function dayString(date: Date): string {
  return format(date, DAY_FORMAT);
}

export function parseDay(value: string): Date | null {
  const date = parse(value, DAY_FORMAT, new Date());
  return isValid(date) ? date : null;
}

/** A custom span from two clicked days, the earlier one first. */
export function spanFromClicks(first: Date, second: Date): RangeSelection {
  const [start, end] = first <= second ? [first, second] : [second, first];
  return { range: "custom", startDate: dayString(start), endDate: dayString(end) };
}

/** The days a span started at `start` may end on (at most 365 days long, either way). */
export function allowedSpanEnds(start: Date): { before: Date; after: Date } {
  return { before: addDays(start, -(MAX_SPAN_DAYS - 1)), after: addDays(start, MAX_SPAN_DAYS - 1) };
}

export function spanDays(selection: RangeSelection): number {
  if (selection.range !== "custom") return 0;
  const start = parseDay(selection.startDate);
  const end = parseDay(selection.endDate);
  return start && end ? differenceInCalendarDays(end, start) + 1 : 0;
}

/** The query of a selection: dates only for a custom range with both of them. */
export function usageQueryParams(selection: RangeSelection): URLSearchParams {
  const query = new URLSearchParams({ range: selection.range });
  if (selection.range === "custom" && selection.startDate && selection.endDate) {
    query.set("start_date", selection.startDate);
    query.set("end_date", selection.endDate);
  }
  return query;
}
