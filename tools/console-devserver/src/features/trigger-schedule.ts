// When a timer trigger fires next. Fixed times are wall-clock times in the server's time zone: a
// time that a daylight-saving change skips fires at the same instant one hour on (02:30 on the
// spring-forward day fires at 03:30), a time that happens twice fires at its first occurrence, and a
// monthly day the month lacks (31 in April) is skipped until a month that has it.
export type FixedPlan = "daily" | "weekly" | "monthly";

export type TimerConfig =
  | { mode: "interval"; interval_ms: number }
  | { mode: "at"; fire_at: number }
  | { mode: "fixed_time"; fixed_plan: FixedPlan; hour: number; minute: number; weekday?: number; day?: number };

interface Wall {
  year: number;
  month: number; // 1-12
  day: number;
  hour: number;
  minute: number;
  weekday: number; // 0 = Sunday
}

const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(timeZone: string): Intl.DateTimeFormat {
  let f = formatters.get(timeZone);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      weekday: "short",
    });
    formatters.set(timeZone, f);
  }
  return f;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

export function wallClock(at: number, timeZone: string): Wall {
  const parts = Object.fromEntries(
    formatter(timeZone)
      .formatToParts(at)
      .map((p) => [p.type, p.value]),
  );
  return {
    year: Number(parts.year),
    month: Number(parts.month),
    day: Number(parts.day),
    hour: Number(parts.hour),
    minute: Number(parts.minute),
    weekday: WEEKDAYS.indexOf(parts.weekday),
  };
}

/** The zone's offset from UTC at an instant, in milliseconds. */
function offsetAt(at: number, timeZone: string): number {
  const w = wallClock(at, timeZone);
  const asUtc = Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute);
  return asUtc - Math.floor(at / 60_000) * 60_000;
}

/**
 * The instant a wall-clock minute of a calendar day means in the zone: its first occurrence when the
 * clock goes back, and the same instant an hour on when the clock skips it.
 */
export function zonedInstant(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  timeZone: string,
): number {
  const naive = Date.UTC(year, month - 1, day, hour, minute);
  // The offsets a few hours either side cover both sides of any change.
  const candidates = [offsetAt(naive - 14_400_000, timeZone), offsetAt(naive + 14_400_000, timeZone)]
    .map((offset) => naive - offset)
    .filter((at) => {
      const w = wallClock(at, timeZone);
      return w.year === year && w.month === month && w.day === day && w.hour === hour && w.minute === minute;
    })
    .sort((a, b) => a - b);
  if (candidates.length > 0) return candidates[0];
  // skipped by a change forward: the offset before the change puts it after the gap
  return naive - offsetAt(naive - 14_400_000, timeZone);
}

const daysInMonth = (year: number, month: number) => new Date(Date.UTC(year, month, 0)).getUTCDate();

/** The first fire strictly after `after` (Unix milliseconds), or 0 when the schedule never fires again. */
export function nextFire(config: TimerConfig, after: number, timeZone: string): number {
  switch (config.mode) {
    case "interval":
      return after + config.interval_ms;
    case "at":
      return config.fire_at > after ? config.fire_at : 0;
    case "fixed_time": {
      const start = wallClock(after, timeZone);
      // Walk calendar days from today; 400 days reach any monthly day 1-31 and every weekday.
      for (let i = 0; i < 400; i += 1) {
        const date = new Date(Date.UTC(start.year, start.month - 1, start.day + i));
        const year = date.getUTCFullYear();
        const month = date.getUTCMonth() + 1;
        const day = date.getUTCDate();
        if (config.fixed_plan === "weekly" && date.getUTCDay() !== config.weekday) continue;
        if (config.fixed_plan === "monthly" && (day !== config.day || day > daysInMonth(year, month))) continue;
        const at = zonedInstant(year, month, day, config.hour, config.minute, timeZone);
        if (at > after) return at;
      }
      return 0;
    }
  }
}
