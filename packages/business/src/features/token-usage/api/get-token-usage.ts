// GET /me/token-usage: the signed-in user's usage over a period.
import { keepPreviousData, queryOptions } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { visibilityGatedPolling } from "../../../query/polling";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { integer, list, oneOf, parseRecord, record, text } from "../../../validation/record";
import { usageQueryParams, type RangeSelection } from "../model/usage-range";

const totalsShape = {
  prompt_tokens: integer(),
  cached_prompt_tokens: integer(),
  completion_tokens: integer(),
  total_tokens: integer(),
  call_count: integer(),
  tool_call_count: integer(),
};
export const usageTotalsSchema = record(totalsShape);
export const usagePointSchema = record({ ...totalsShape, start_at_ms: integer() });

export const tokenUsageReportSchema = record({
  range: oneOf(["today", "week", "month", "year", "custom"]),
  start_at_ms: integer(),
  end_at_ms: integer(),
  timezone: text(),
  summary: z.preprocess((value) => value ?? {}, usageTotalsSchema),
  points: list(usagePointSchema),
  models: list(
    record({
      model_name: text(),
      summary: z.preprocess((value) => value ?? {}, usageTotalsSchema),
      points: list(usagePointSchema),
    }),
  ),
  users: list(record({ user_id: text(), points: list(record({ start_at_ms: integer(), total_tokens: integer() })) })),
});
export type TokenUsageReport = z.output<typeof tokenUsageReportSchema>;
export type UsageTotals = z.output<typeof usageTotalsSchema>;
export type UsagePoint = z.output<typeof usagePointSchema>;

export async function getTokenUsage(selection: RangeSelection): Promise<TokenUsageReport> {
  return parseRecord(
    tokenUsageReportSchema,
    await consoleApi.requestJSON(`/me/token-usage?${usageQueryParams(selection)}`),
  );
}

export function tokenUsageQuery(selection: RangeSelection) {
  const custom = selection.range === "custom";
  return queryOptions({
    queryKey: consoleQueryKeys.meTokenUsage(
      selection.range,
      custom ? selection.startDate : "",
      custom ? selection.endDate : "",
    ),
    queryFn: () => getTokenUsage(selection),
    // Older figures stay on screen while another period loads or a reload fails.
    placeholderData: keepPreviousData,
    ...visibilityGatedPolling<TokenUsageReport>(30_000),
  });
}
