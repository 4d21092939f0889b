import { describe, expect, it } from "vitest";
import { triggerSchema } from "../api/trigger-records";
import {
  buildTriggerBody,
  configNumber,
  convertInterval,
  formatDateTime,
  formFromTrigger,
  intervalFromMs,
  newTriggerForm,
  nextRunText,
  rewriteKeyPrefix,
  strategyText,
  withTimingMode,
} from "./schedule";

// Keys with their options, so that the texts show what was asked for.
const t = (key: string, options?: Record<string, unknown>) => (options ? `${key} ${JSON.stringify(options)}` : key);
const iso = (ms: number) => new Date(ms).toISOString();

const trigger = (fields: Record<string, unknown>) =>
  triggerSchema.parse({ id: "trg_1", type: "timer", key: "timer:u:1", ...fields });

describe("strategy text", () => {
  it.each([
    ["external with a token", { type: "external", config: { token_set: true } }, "triggers.configuredToken"],
    ["external without one", { type: "external", config: {} }, "triggers.notConfiguredToken"],
    ["no mode is an interval", { config: { interval_ms: 5000 } }, 'triggers.intervalEvery {"ms":5000}'],
    ["every second", { config: { mode: "interval", interval_ms: "1000" } }, 'triggers.intervalEvery {"ms":1000}'],
    [
      "an unreadable interval",
      { config: { mode: "interval", interval_ms: "often" } },
      'triggers.intervalEvery {"ms":0}',
    ],
    [
      "absolute time",
      { config: { mode: "at", fire_at: 1_767_225_600_000 } },
      'triggers.atTime {"time":"2026-01-01T00:00:00.000Z"}',
    ],
    ["absolute time never set", { config: { mode: "at" } }, 'triggers.atTime {"time":"1970-01-01T00:00:00.000Z"}'],
    [
      "weekly Sunday 07:05",
      { config: { mode: "fixed_time", fixed_plan: "weekly", weekday: 0, hour: 7, minute: 5 } },
      "triggers.weekly 07:05",
    ],
    [
      "monthly from strings",
      { config: { mode: "fixed_time", fixed_plan: "monthly", day: "31", hour: "23", minute: "59" } },
      "triggers.monthly 23:59",
    ],
    [
      "unknown plan is daily, defaults 09:00",
      { config: { mode: "fixed_time", fixed_plan: "yearly" } },
      "triggers.daily 09:00",
    ],
  ])("%s", (_name, fields, want) => {
    expect(strategyText(trigger(fields), t, iso)).toBe(want);
  });

  it("names the next run, or why there is none", () => {
    expect(nextRunText(trigger({ next_fire_at: 5000 }), t, iso)).toBe("1970-01-01T00:00:05.000Z");
    expect(nextRunText(trigger({ type: "external", next_fire_at: 0 }), t, iso)).toBe("triggers.externalOnDemand");
    expect(nextRunText(trigger({ next_fire_at: "0" }), t, iso)).toBe("triggers.nextRunPending");
  });

  it.each([
    ["Shanghai", "Asia/Shanghai", Date.UTC(2026, 0, 1, 1, 0), "2026/01/01 09:00:00"],
    ["Berlin before the spring change", "Europe/Berlin", Date.UTC(2026, 2, 29, 0, 59), "2026/03/29 01:59:00"],
    ["Berlin one minute later, after it", "Europe/Berlin", Date.UTC(2026, 2, 29, 1, 0), "2026/03/29 03:00:00"],
    ["Berlin, first 02:30 of the autumn change", "Europe/Berlin", Date.UTC(2026, 9, 25, 0, 30), "2026/10/25 02:30:00"],
    ["Berlin, second 02:30", "Europe/Berlin", Date.UTC(2026, 9, 25, 1, 30), "2026/10/25 02:30:00"],
  ])("shows instants on the local clock: %s", (_name, zone, ms, want) => {
    expect(formatDateTime(ms, "zh-CN", zone)).toBe(want);
  });
});

describe("editor form", () => {
  it.each([
    [5_400_000, "90", "minute"],
    [7_200_000, "2", "hour"],
    [1500, "1.5", "second"],
    [1000, "1", "second"],
  ])("reopens %i ms as %s %s", (ms, value, unit) => {
    expect(intervalFromMs(ms)).toEqual({ value, unit });
  });

  it.each([
    ["90", "minute", "hour", "1.5"],
    ["1", "second", "hour", "0.000277778"],
    ["2", "hour", "second", "7200"],
    ["soon", "minute", "hour", "soon"],
    ["", "minute", "second", ""],
  ] as const)("converts %s %s to %s", (value, from, to, want) => {
    expect(convertInterval(value, from, to)).toBe(want);
  });

  it.each([
    ["timer:u:1", "external", "external:u:1"],
    ["external:u:1", "timer", "timer:u:1"],
    ["timer:u:1", "timer", "timer:u:1"],
    ["daily-journal", "external", "external:daily-journal"],
  ] as const)("rewrites key %s for %s", (key, type, want) => {
    expect(rewriteKeyPrefix(key, type)).toBe(want);
  });

  it("starts a new trigger from the defaults, a new external key from the user and the time", () => {
    const form = newTriggerForm("u42", 1_700_000_000_000, "sess-1");
    expect(form).toMatchObject({
      key: "timer:u42:1700000000000",
      enabled: true,
      mode: "interval",
      intervalValue: "30",
      intervalUnit: "minute",
      targetSessionId: "sess-1",
    });
    expect(rewriteKeyPrefix(form.key, "external")).toBe("external:u42:1700000000000");
  });

  it("fills the form from a stored trigger with defaults for absent values", () => {
    const form = formFromTrigger(trigger({ config: { mode: "at", fire_at: 0 }, expires_at: "0" }));
    expect(form).toMatchObject({
      mode: "at",
      fireAt: "",
      day: "1",
      hour: "9",
      minute: "0",
      weekday: "1",
      fixedPlan: "daily",
      intervalValue: "30",
      intervalUnit: "minute",
      token: "",
    });
  });

  it.each([
    [
      "interval in minutes",
      { mode: "interval", intervalValue: "1.5", intervalUnit: "minute" },
      { mode: "interval", interval_ms: 90_000 },
      0,
    ],
    [
      "an unreadable interval takes 30 minutes",
      { mode: "interval", intervalValue: "x" },
      { mode: "interval", interval_ms: 1_800_000 },
      0,
    ],
    [
      "absolute time with no limit fires once",
      { mode: "at", fireAt: "1767225600000" },
      { mode: "at", fire_at: 1_767_225_600_000 },
      1,
    ],
    ["absolute time unreadable", { mode: "at", fireAt: "tomorrow", maxFireCount: "3" }, { mode: "at", fire_at: 0 }, 3],
    [
      "weekly",
      { mode: "fixed_time", fixedPlan: "weekly", weekday: "0", hour: "7", minute: "5" },
      { mode: "fixed_time", fixed_plan: "weekly", hour: 7, minute: 5, weekday: 0 },
      0,
    ],
    [
      "monthly with blanks",
      { mode: "fixed_time", fixedPlan: "monthly", day: "", hour: "", minute: "" },
      { mode: "fixed_time", fixed_plan: "monthly", hour: 9, minute: 0, day: 1 },
      0,
    ],
  ] as const)("builds the body: %s", (_name, fields, config, maxFireCount) => {
    const body = buildTriggerBody({ ...newTriggerForm("u", 1, "s"), ...fields });
    expect(body.config).toEqual(config);
    expect(body.max_fire_count).toBe(maxFireCount);
  });

  it("trims texts, reads integers and sends an external token only when typed", () => {
    const base = {
      ...newTriggerForm("u", 1, "s"),
      type: "external" as const,
      key: " external:u:1 ",
      name: " Inbox ",
      expiresAt: "12abc",
      maxFireCount: "x",
    };
    expect(buildTriggerBody(base)).toMatchObject({
      key: "external:u:1",
      name: "Inbox",
      config: {},
      expires_at: 12,
      max_fire_count: 0,
    });
    expect(buildTriggerBody({ ...base, token: " s3cret-token " }).config).toEqual({ token: "s3cret-token" });
  });

  it("choosing an absolute time sets an unlimited fire count to one, and keeps a set one", () => {
    const form = newTriggerForm("u", 1, "s");
    expect(withTimingMode(form, "at").maxFireCount).toBe("1");
    expect(withTimingMode({ ...form, maxFireCount: "5" }, "at").maxFireCount).toBe("5");
    expect(withTimingMode(form, "fixed_time").maxFireCount).toBe("0");
  });

  it("reads config numbers from numbers and decimal strings only", () => {
    const config = { a: 5, b: " 7 ", c: "7x", d: null, e: Number.NaN };
    expect(["a", "b", "c", "d", "e"].map((k) => configNumber(config, k, -1))).toEqual([5, 7, -1, -1, -1]);
  });
});
