// Pure logic of triggers: reading a trigger's schedule configuration, the texts that describe it,
// and the editor's form (filled from a trigger, unit conversion, the key's prefix, the saved body).
// The server computes when a trigger fires; the console only edits and describes the configuration.
import type { ContextScope, Trigger, TriggerKind } from "../api/trigger-records";

export type TimingMode = "interval" | "fixed_time" | "at";
export type IntervalUnit = "second" | "minute" | "hour";
export type FixedPlan = "daily" | "weekly" | "monthly";
export type Translate = (key: string, options?: Record<string, unknown>) => string;

export const UNIT_MS: Record<IntervalUnit, number> = { second: 1000, minute: 60_000, hour: 3_600_000 };
export const DEFAULT_INTERVAL_MS = 1_800_000;

/** A config number: a finite number, or a decimal string; anything else is the fallback. */
export function configNumber(config: Record<string, unknown>, key: string, fallback: number): number {
  const v = config[key];
  if (typeof v === "number" && Number.isFinite(v)) return v;
  if (typeof v === "string" && /^\s*-?\d+(\.\d+)?\s*$/.test(v)) return Number(v);
  return fallback;
}

export function timerMode(config: Record<string, unknown>): string {
  return typeof config.mode === "string" && config.mode !== "" ? config.mode : "interval";
}

const pad2 = (n: number) => String(Math.trunc(n)).padStart(2, "0");

/** Local date and time of a Unix millisecond instant (in `timeZone` when given). */
export function formatDateTime(ms: number, locale: string, timeZone?: string): string {
  return new Intl.DateTimeFormat(locale, {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    hourCycle: "h23",
    timeZone,
  }).format(ms);
}

/** The strategy text of the list and the drawer. */
export function strategyText(
  trigger: Pick<Trigger, "type" | "config">,
  t: Translate,
  dateTime: (ms: number) => string,
): string {
  const config = trigger.config;
  if (trigger.type === "external")
    return t(config.token_set === true ? "triggers.configuredToken" : "triggers.notConfiguredToken");
  const mode = timerMode(config);
  if (mode === "interval") return t("triggers.intervalEvery", { ms: configNumber(config, "interval_ms", 0) });
  if (mode === "at") return t("triggers.atTime", { time: dateTime(configNumber(config, "fire_at", 0)) });
  const plan = config.fixed_plan === "weekly" ? "weekly" : config.fixed_plan === "monthly" ? "monthly" : "daily";
  return `${t(`triggers.${plan}`)} ${pad2(configNumber(config, "hour", 9))}:${pad2(configNumber(config, "minute", 0))}`;
}

/** The tooltip that explains a trigger's kind. */
export function strategyHelpKey(trigger: Pick<Trigger, "type" | "config">): string {
  if (trigger.type === "external") return "triggers.externalEntryDescription";
  const mode = timerMode(trigger.config);
  return mode === "at"
    ? "triggers.atTimeDescription"
    : mode === "fixed_time"
      ? "triggers.fixedTimeDescription"
      : "triggers.intervalDescription";
}

export function nextRunText(
  trigger: Pick<Trigger, "type" | "next_fire_at">,
  t: Translate,
  dateTime: (ms: number) => string,
): string {
  if (trigger.next_fire_at > 0) return dateTime(trigger.next_fire_at);
  return t(trigger.type === "external" ? "triggers.externalOnDemand" : "triggers.nextRunPending");
}

export function fireCountText(trigger: Pick<Trigger, "fire_count" | "max_fire_count">, t: Translate): string {
  return trigger.max_fire_count > 0
    ? t("triggers.fireCountLimited", { count: trigger.fire_count, max: trigger.max_fire_count })
    : t("triggers.fireCountUnlimited", { count: trigger.fire_count });
}

export const triggerLabel = (trigger: Pick<Trigger, "name" | "key">) => trigger.name || trigger.key;

/* ------------------------------------------------------------------ editor form */

export interface TriggerForm {
  name: string;
  key: string;
  type: TriggerKind;
  contextScope: ContextScope;
  enabled: boolean;
  targetSessionId: string;
  activationMessage: string;
  mode: TimingMode;
  intervalValue: string;
  intervalUnit: IntervalUnit;
  fireAt: string;
  fixedPlan: FixedPlan;
  weekday: string;
  day: string;
  hour: string;
  minute: string;
  token: string;
  expiresAt: string;
  maxFireCount: string;
}

/** The unit a stored interval reopens in, and its value in that unit. */
export function intervalFromMs(ms: number): { value: string; unit: IntervalUnit } {
  const unit: IntervalUnit = ms % UNIT_MS.hour === 0 ? "hour" : ms % UNIT_MS.minute === 0 ? "minute" : "second";
  return { value: decimalText(ms / UNIT_MS[unit]), unit };
}

/** A number rounded to 9 decimals, without trailing zeros. */
function decimalText(n: number): string {
  return String(Number(n.toFixed(9)));
}

/** Converts the typed value so that the duration stays the same; text that does not parse stays. */
export function convertInterval(value: string, from: IntervalUnit, to: IntervalUnit): string {
  const n = parseDecimal(value);
  return n === null ? value : decimalText((n * UNIT_MS[from]) / UNIT_MS[to]);
}

function parseDecimal(value: string): number | null {
  const trimmed = value.trim();
  if (!/^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : null;
}

const integerOr = (value: string, fallback: number) => {
  const n = Number.parseInt(value.trim(), 10);
  return Number.isNaN(n) ? fallback : n;
};

export function newTriggerForm(userId: string, now: number, firstSessionId: string): TriggerForm {
  return {
    name: "",
    key: `timer:${userId}:${now}`,
    type: "timer",
    contextScope: "full",
    enabled: true,
    targetSessionId: firstSessionId,
    activationMessage: "",
    mode: "interval",
    intervalValue: "30",
    intervalUnit: "minute",
    fireAt: "",
    fixedPlan: "daily",
    weekday: "1",
    day: "1",
    hour: "9",
    minute: "0",
    token: "",
    expiresAt: "0",
    maxFireCount: "0",
  };
}

export function formFromTrigger(trigger: Trigger): TriggerForm {
  const c = trigger.config;
  const mode = timerMode(c);
  const interval = intervalFromMs(configNumber(c, "interval_ms", DEFAULT_INTERVAL_MS));
  const fireAt = configNumber(c, "fire_at", 0);
  const plan = c.fixed_plan === "weekly" || c.fixed_plan === "monthly" ? c.fixed_plan : "daily";
  return {
    name: trigger.name,
    key: trigger.key,
    type: trigger.type,
    contextScope: trigger.context_scope,
    enabled: trigger.enabled,
    targetSessionId: trigger.target_session_id,
    activationMessage: trigger.activation_message,
    mode: mode === "at" || mode === "fixed_time" ? mode : "interval",
    intervalValue: interval.value,
    intervalUnit: interval.unit,
    fireAt: fireAt === 0 ? "" : String(fireAt),
    fixedPlan: plan,
    weekday: String(configNumber(c, "weekday", 1)),
    day: String(configNumber(c, "day", 1)),
    hour: String(configNumber(c, "hour", 9)),
    minute: String(configNumber(c, "minute", 0)),
    token: "",
    expiresAt: String(trigger.expires_at),
    maxFireCount: String(trigger.max_fire_count),
  };
}

/** The key after a change of type: its kind prefix follows the type. */
export function rewriteKeyPrefix(key: string, type: TriggerKind): string {
  if (key.startsWith(`${type}:`)) return key;
  for (const prefix of ["timer:", "external:"])
    if (key.startsWith(prefix)) return `${type}:${key.slice(prefix.length)}`;
  return `${type}:${key}`;
}

/** Choosing an absolute time with no fire limit sets the limit to one. */
export function withTimingMode(form: TriggerForm, mode: TimingMode): TriggerForm {
  return { ...form, mode, maxFireCount: mode === "at" && form.maxFireCount === "0" ? "1" : form.maxFireCount };
}

export interface TriggerBody {
  activation_message: string;
  config: Record<string, unknown>;
  context_scope: ContextScope;
  enabled: boolean;
  expires_at: number;
  key: string;
  max_fire_count: number;
  name: string;
  target_session_id: string;
  type: TriggerKind;
}

export function buildTriggerBody(form: TriggerForm): TriggerBody {
  let maxFireCount = integerOr(form.maxFireCount, 0);
  let config: Record<string, unknown>;
  if (form.type === "timer") {
    config = { mode: form.mode };
    if (form.mode === "interval") {
      const n = parseDecimal(form.intervalValue);
      config.interval_ms = n === null ? DEFAULT_INTERVAL_MS : Math.round(n * UNIT_MS[form.intervalUnit]);
    } else if (form.mode === "at") {
      config.fire_at = integerOr(form.fireAt, 0);
      if (maxFireCount === 0) maxFireCount = 1;
    } else {
      config.fixed_plan = form.fixedPlan;
      config.hour = integerOr(form.hour, 9);
      config.minute = integerOr(form.minute, 0);
      if (form.fixedPlan === "weekly") config.weekday = integerOr(form.weekday, 1);
      if (form.fixedPlan === "monthly") config.day = integerOr(form.day, 1);
    }
  } else {
    config = form.token.trim() ? { token: form.token.trim() } : {};
  }
  return {
    activation_message: form.activationMessage.trim(),
    config,
    context_scope: form.contextScope,
    enabled: form.enabled,
    expires_at: integerOr(form.expiresAt, 0),
    key: form.key.trim(),
    max_fire_count: maxFireCount,
    name: form.name.trim(),
    target_session_id: form.targetSessionId,
    type: form.type,
  };
}
