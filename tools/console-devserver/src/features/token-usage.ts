// GET /me/token-usage: the signed-in user's model token usage over a period, in buckets of the
// server's own time zone. The figures are made up but stable: each bucket's numbers follow from the
// user and the bucket's start, so any past period (months back) has data and the future has none.
import { createHash } from "node:crypto";
import { badRequest } from "../envelope.ts";
import type { Feature } from "./registry.ts";

export const RANGES = ["today", "week", "month", "year", "custom"] as const;
export type Range = (typeof RANGES)[number];
export const MAX_CUSTOM_DAYS = 366;

const MODELS = ["gpt-5.1", "claude-sonnet-4.5", "qwen3-coder"];

interface Totals {
  prompt_tokens: number;
  cached_prompt_tokens: number;
  completion_tokens: number;
  total_tokens: number;
  call_count: number;
  tool_call_count: number;
}

const zero = (): Totals => ({ prompt_tokens: 0, cached_prompt_tokens: 0, completion_tokens: 0, total_tokens: 0, call_count: 0, tool_call_count: 0 });

function add(into: Totals, from: Totals): void {
  for (const key of Object.keys(into) as (keyof Totals)[]) into[key] += from[key];
}

function parseDate(value: string | null, name: string): Date {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value ?? "");
  if (!m) throw badRequest(`${name} must be a date in the form yyyy-MM-dd`);
  const date = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (date.getFullYear() !== Number(m[1]) || date.getMonth() !== Number(m[2]) - 1 || date.getDate() !== Number(m[3])) {
    throw badRequest(`${name} is not a calendar date: ${value}`);
  }
  return date;
}

/** The buckets of a period: their starts, and the period's end (exclusive), in local time. */
export function buckets(range: Range, now: Date, start?: Date, end?: Date): { starts: Date[]; endAt: Date } {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const days = (from: Date, count: number) => Array.from({ length: count }, (_, i) => new Date(from.getFullYear(), from.getMonth(), from.getDate() + i));
  switch (range) {
    case "today":
      return { starts: Array.from({ length: 24 }, (_, h) => new Date(day.getFullYear(), day.getMonth(), day.getDate(), h)), endAt: days(day, 2)[1] };
    case "week": {
      const monday = new Date(day.getFullYear(), day.getMonth(), day.getDate() - ((day.getDay() + 6) % 7));
      const starts = days(monday, 7);
      return { starts, endAt: days(monday, 8)[7] };
    }
    case "month": {
      const first = new Date(day.getFullYear(), day.getMonth(), 1);
      const count = new Date(day.getFullYear(), day.getMonth() + 1, 0).getDate();
      return { starts: days(first, count), endAt: new Date(day.getFullYear(), day.getMonth() + 1, 1) };
    }
    case "year":
      return { starts: Array.from({ length: 12 }, (_, m) => new Date(day.getFullYear(), m, 1)), endAt: new Date(day.getFullYear() + 1, 0, 1) };
    case "custom": {
      const count = Math.round((end!.getTime() - start!.getTime()) / 86_400_000) + 1;
      const starts = days(start!, count);
      return { starts, endAt: days(start!, count + 1)[count] };
    }
  }
}

/** Usage of one model in one hour, from a hash of the user, model and hour. */
function hourUsage(userId: string, model: string, hourStart: number): Totals {
  const digest = createHash("sha256").update(`${userId}|${model}|${hourStart}`).digest();
  const hour = new Date(hourStart).getHours();
  const busy = hour >= 9 && hour <= 18 ? 1 : 0.15;
  if (digest[0] / 255 > busy * 0.8) return zero();
  const calls = 1 + (digest[1] % 6);
  const prompt = calls * (800 + digest.readUInt16LE(2) % 6000);
  const cached = Math.floor(prompt * ((digest[4] % 60) / 100));
  const completion = calls * (150 + (digest.readUInt16LE(5) % 1500));
  return { prompt_tokens: prompt, cached_prompt_tokens: cached, completion_tokens: completion, total_tokens: prompt + completion, call_count: calls, tool_call_count: digest[7] % (calls * 3) };
}

function usageBetween(userId: string, model: string, from: number, to: number, nowMs: number): Totals {
  const total = zero();
  for (let h = from; h < to && h <= nowMs; h += 3_600_000) add(total, hourUsage(userId, model, h));
  return total;
}

export function tokenUsageReport(userId: string, range: Range, now: Date, start?: Date, end?: Date) {
  const { starts, endAt } = buckets(range, now, start, end);
  const nowMs = now.getTime();
  const bounds = starts.map((s, i) => [s.getTime(), (starts[i + 1] ?? endAt).getTime()] as const);
  const models = MODELS.map((model_name) => {
    const points = bounds.map(([from, to]) => ({ start_at_ms: from, ...usageBetween(userId, model_name, from, to, nowMs) }));
    const summary = zero();
    points.forEach((p) => add(summary, p));
    return { model_name, summary, points };
  }).filter((m) => m.summary.call_count > 0);
  const points = bounds.map(([from], i) => {
    const totals = zero();
    models.forEach((m) => add(totals, m.points[i]));
    return { start_at_ms: from, ...totals };
  });
  const summary = zero();
  points.forEach((p) => add(summary, p));
  return {
    range,
    start_at_ms: starts[0].getTime(),
    end_at_ms: endAt.getTime(),
    timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    summary,
    points,
    models,
    users: [{ user_id: userId, points: points.map((p) => ({ start_at_ms: p.start_at_ms, total_tokens: p.total_tokens })) }],
  };
}

export const tokenUsageFeature: Feature = {
  name: "token-usage",
  register(ctx) {
    ctx.route("GET", "/me/token-usage", ({ user, query }) => {
      const range = (query.get("range") ?? "today") as Range;
      if (!RANGES.includes(range)) throw badRequest(`range must be one of ${RANGES.join(", ")}`);
      if (range !== "custom") return tokenUsageReport(user!.id, range, new Date());
      const start = parseDate(query.get("start_date"), "start_date");
      const end = parseDate(query.get("end_date"), "end_date");
      if (end < start) throw badRequest("end_date must not be before start_date");
      if ((end.getTime() - start.getTime()) / 86_400_000 + 1 > MAX_CUSTOM_DAYS) throw badRequest(`a custom range spans at most ${MAX_CUSTOM_DAYS} days`);
      return tokenUsageReport(user!.id, range, new Date(), start, end);
    });
  },
};
