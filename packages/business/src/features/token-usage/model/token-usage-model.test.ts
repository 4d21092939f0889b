import { describe, expect, it } from "vitest";
import { bucketLabeller, validTimeZone } from "./bucket-labels";
import { cacheHitsReported, compactCount, compactTokens } from "./token-formats";
import { spanDays, spanFromClicks, usageQueryParams, type RangeSelection } from "./usage-range";

describe("compact token formats", () => {
  it.each([
    [0, "0", "0 tok"],
    [999, "999", "999 tok"],
    [1000, "1k", "1.00k tok"],
    [1500, "1.5k", "1.50k tok"],
    [9_960, "10k", "9.96k tok"],
    [25_000, "25k", "25.00k tok"],
    [12_000_000, "12M", "12.00M tok"],
    [3_400_000_000, "3.4G", "3.40G tok"],
  ])("%i -> %s / %s", (value, count, tokens) => {
    expect(compactCount(value)).toBe(count);
    expect(compactTokens(value)).toBe(tokens);
  });

  it.each([
    [{ cached_prompt_tokens: 0 }, false],
    [{ cached_prompt_tokens: 3 }, true],
    [{ cached_prompt_tokens: 0, cached_prompt_tokens_reported: true }, true],
  ])("cache hits reported for %j: %s", (usage, expected) => expect(cacheHitsReported(usage)).toBe(expected));
});

describe("usage range", () => {
  it("sends a span picked backwards with the earlier day first", () => {
    const selection = spanFromClicks(new Date(2026, 2, 9), new Date(2026, 1, 27));
    expect(selection).toEqual({ range: "custom", startDate: "2026-02-27", endDate: "2026-03-09" });
    expect(spanDays(selection)).toBe(11);
    expect(usageQueryParams(selection).toString()).toBe("range=custom&start_date=2026-02-27&end_date=2026-03-09");
  });

  it.each<[RangeSelection, string]>([
    [{ range: "week" }, "range=week"],
    [{ range: "custom", startDate: "2026-01-01", endDate: "" }, "range=custom"],
  ])("%j -> %s", (selection, query) => expect(usageQueryParams(selection).toString()).toBe(query));
});

describe("bucket labels", () => {
  const ms = Date.UTC(2026, 2, 18, 7, 0);
  it("formats in the report's zone", () => {
    expect(bucketLabeller("today", "en-US", "Asia/Shanghai").short(ms)).toBe("15");
    expect(bucketLabeller("year", "en-US", "UTC").short(ms)).toBe("Mar");
    expect(bucketLabeller("year", "en-US", "UTC").long(ms)).toBe("March 2026");
    expect(bucketLabeller("month", "en-US", "UTC").short(ms)).toBe("03/18");
    expect(bucketLabeller("week", "zh-CN", "UTC").short(ms)).toBe("03/18");
  });

  it("renders labels in the local zone when the zone is not valid", () => {
    expect(validTimeZone("Mars/Olympus")).toBeUndefined();
    const local = new Intl.DateTimeFormat("en-US", { hour: "2-digit", hourCycle: "h23" }).format(ms);
    expect(bucketLabeller("today", "en-US", "Mars/Olympus").short(ms)).toBe(local);
  });
});
