// Compact number formats for token counts.

const UNITS: readonly [number, string][] = [
  [1_000_000_000, "G"],
  [1_000_000, "M"],
  [1_000, "k"],
];

function unitOf(value: number): [number, string] | null {
  return UNITS.find(([size]) => Math.abs(value) >= size) ?? null;
}

/** 999 -> "999", 1500 -> "1.5k", 25000 -> "25k", 12000000 -> "12M". */
export function compactCount(value: number): string {
  const unit = unitOf(value);
  if (!unit) return String(value);
  const quotient = value / unit[0];
  const shown = Math.abs(quotient) < 10 ? String(Math.round(quotient * 10) / 10) : String(Math.round(quotient));
  return `${shown}${unit[1]}`;
}

/** 999 -> "999 tok", 1500 -> "1.50k tok". */
export function compactTokens(value: number): string {
  const unit = unitOf(value);
  if (!unit) return `${value} tok`;
  return `${(value / unit[0]).toFixed(2)}${unit[1]} tok`;
}

/** Whether a usage record reports cache hits at all. */
export function cacheHitsReported(usage: {
  cached_prompt_tokens?: number;
  cached_prompt_tokens_reported?: boolean;
}): boolean {
  return usage.cached_prompt_tokens_reported === true || (usage.cached_prompt_tokens ?? 0) > 0;
}
