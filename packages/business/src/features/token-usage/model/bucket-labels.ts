// Labels of the usage buckets, in the console's locale and the report's time zone.
import type { UsageRange } from "./usage-range";

/** The zone when the runtime knows it, else undefined (local time). */
export function validTimeZone(zone: string): string | undefined {
  if (!zone) return undefined;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    return zone;
  } catch {
    return undefined;
  }
}

function formatter(locale: string, zone: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat(locale, { ...options, timeZone: validTimeZone(zone) });
}

export interface BucketLabeller {
  short: (ms: number) => string;
  long: (ms: number) => string;
}

export function bucketLabeller(range: UsageRange, locale: string, zone: string): BucketLabeller {
  if (range === "today") {
    const short = formatter(locale, zone, { hour: "2-digit", hourCycle: "h23" });
    const long = formatter(locale, zone, {
      month: "short",
      day: "numeric",
      hour: "2-digit",
      minute: "2-digit",
      hourCycle: "h23",
    });
    return { short: (ms) => short.format(ms), long: (ms) => long.format(ms) };
  }
  if (range === "year") {
    const short = formatter(locale, zone, { month: "short" });
    const long = formatter(locale, zone, { month: "long", year: "numeric" });
    return { short: (ms) => short.format(ms), long: (ms) => long.format(ms) };
  }
  const short = formatter(locale, zone, { month: "2-digit", day: "2-digit" });
  const long = formatter(locale, zone, { weekday: "short", day: "numeric", month: "short", year: "numeric" });
  return { short: (ms) => short.format(ms), long: (ms) => long.format(ms) };
}
