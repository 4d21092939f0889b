// The model usage line under an answer or a tool call.
import { cacheHitsReported, type Translate, type UsageRecord } from "@/features/sessions";

const SUFFIXES: readonly [number, string][] = [
  [1_000_000_000, "G"],
  [1_000_000, "M"],
  [1_000, "k"],
];

/** Below 1000 as is; otherwise by the largest unit not above it, one decimal below 10 ("1.5k", "25k"). */
export function formatCompactCount(value: number): string {
  if (!Number.isFinite(value)) return "0";
  const sign = value < 0 ? "-" : "";
  const abs = Math.abs(value);
  if (abs < 1000) return `${sign}${abs}`;
  for (const [unit, suffix] of SUFFIXES) {
    if (abs < unit) continue;
    const quotient = abs / unit;
    const text =
      quotient < 10 ? (Math.round(quotient * 10) / 10).toFixed(1).replace(/\.0$/, "") : String(Math.round(quotient));
    return `${sign}${text}${suffix}`;
  }
  return `${sign}${abs}`;
}

export function usageHasCount(usage: UsageRecord | null | undefined): usage is UsageRecord {
  return (
    !!usage &&
    (usage.prompt_tokens > 0 || usage.completion_tokens > 0 || usage.total_tokens > 0 || usage.tool_call_count > 0)
  );
}

export function usageLabel(usage: UsageRecord, t: Translate): string {
  return t("sessions.message.usageLabel", {
    input: formatCompactCount(usage.prompt_tokens),
    cacheHit: cacheHitsReported(usage)
      ? formatCompactCount(usage.cached_prompt_tokens)
      : t("sessions.message.usageNotReported"),
    output: formatCompactCount(usage.completion_tokens),
    total: formatCompactCount(usage.total_tokens),
    toolCalls: formatCompactCount(usage.tool_call_count),
  });
}
