// Triggers: a user's timer and external triggers (GET/POST /triggers, POST /triggers/:id,
// POST /triggers/:id/toggle, DELETE /triggers/:id, POST /triggers/:id/fire). A hit writes the
// activation message into the target session as the user input of a round and starts the scripted
// agent there. Timer triggers fire from a scheduler that checks every 250 ms; the control interface
// can run the clock of intervals faster. An external trigger's token is kept only as a hash and is
// given back once, in the response that generated it.
import { createHash, randomBytes, timingSafeEqual } from "node:crypto";
import { ApiError, badRequest, forbidden, notFound } from "../envelope.ts";
import type { Feature, FeatureContext } from "./registry.ts";
import { sessionEvents } from "./session-events.ts";
import { nextFire, type TimerConfig } from "./trigger-schedule.ts";

type Kind = "timer" | "external";

interface StoredTrigger {
  id: string;
  user_id: string;
  type: Kind;
  key: string;
  name: string;
  enabled: boolean;
  target_session_id: string;
  context_scope: string;
  activation_message: string;
  config: Record<string, unknown>;
  token_hash: string;
  expires_at: number;
  max_fire_count: number;
  fire_count: number;
  next_fire_at: number;
  last_fire_at: number;
  last_error: string;
  payload: string;
  created_at: number;
  updated_at: number;
}

interface TriggersDoc {
  triggers: StoredTrigger[];
}

export const MAX_TRIGGERS = 200;
const MAX_TEXT = 200;
const MAX_MESSAGE = 10_000;
const MIN_INTERVAL_MS = 1000;
const MAX_INTERVAL_MS = 366 * 86_400_000;
const SCOPES = ["full", "sliced", "notify"];
const TOKEN = /^[\x21-\x7e]{8,256}$/;
const TICK_MS = 250;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === "string" ? v : "");
const hashToken = (token: string) => createHash("sha256").update(token).digest("hex");

/** An integer given as a number or a decimal string; `undefined` when absent; throws when unreadable. */
function integer(body: Record<string, unknown>, key: string, where = key): number | undefined {
  const v = body[key];
  if (v === undefined || v === null || v === "") return undefined;
  const n = typeof v === "number" ? v : typeof v === "string" && /^-?\d+$/.test(v.trim()) ? Number(v.trim()) : NaN;
  if (!Number.isSafeInteger(n)) throw badRequest(`${where} must be a whole number`);
  return n;
}

function inRange(n: number | undefined, where: string, min: number, max: number, fallback?: number): number {
  if (n === undefined) {
    if (fallback === undefined) throw badRequest(`${where} is required`);
    return fallback;
  }
  if (n < min || n > max) throw badRequest(`${where} must be ${min}-${max}`);
  return n;
}

/** Checks a timer config; throws a 400 naming the fault. */
export function checkTimerConfig(raw: unknown, now: number): TimerConfig {
  if (!isObject(raw)) throw badRequest("config must be an object");
  const mode = str(raw.mode) || "interval";
  switch (mode) {
    case "interval": {
      const ms = integer(raw, "interval_ms", "config.interval_ms");
      if (ms === undefined) throw badRequest("config.interval_ms is required");
      if (ms < MIN_INTERVAL_MS) throw badRequest("config.interval_ms must be at least 1000 (one second)");
      if (ms > MAX_INTERVAL_MS) throw badRequest("config.interval_ms must be at most 366 days");
      return { mode, interval_ms: ms };
    }
    case "at": {
      const at = integer(raw, "fire_at", "config.fire_at") ?? 0;
      if (at <= now) throw badRequest("config.fire_at is not in the future: the trigger would never fire");
      return { mode, fire_at: at };
    }
    case "fixed_time": {
      const plan = str(raw.fixed_plan) || "daily";
      if (plan !== "daily" && plan !== "weekly" && plan !== "monthly")
        throw badRequest("config.fixed_plan must be one of daily, weekly, monthly");
      const hour = inRange(integer(raw, "hour", "config.hour"), "config.hour", 0, 23, 9);
      const minute = inRange(integer(raw, "minute", "config.minute"), "config.minute", 0, 59, 0);
      if (plan === "weekly")
        return {
          mode,
          fixed_plan: plan,
          hour,
          minute,
          weekday: inRange(integer(raw, "weekday", "config.weekday"), "config.weekday", 0, 6, 1),
        };
      if (plan === "monthly")
        return {
          mode,
          fixed_plan: plan,
          hour,
          minute,
          day: inRange(integer(raw, "day", "config.day"), "config.day", 1, 31, 1),
        };
      return { mode, fixed_plan: plan, hour, minute };
    }
    default:
      throw badRequest("config.mode must be one of interval, at, fixed_time");
  }
}

/** The trigger as the API gives it: no owner's secrets, `config.token_set` for external ones. */
function view(t: StoredTrigger, tokenOnce = ""): Record<string, unknown> {
  const { token_hash: hash, ...rest } = t;
  const config = t.type === "external" ? { ...t.config, token_set: hash !== "" } : t.config;
  return { ...rest, config, token_once: tokenOnce };
}

export interface TriggersOptions {
  /** the time zone of fixed times (the process's own by default) */
  timeZone?: string;
}

export function createTriggersFeature(options: TriggersOptions = {}): Feature {
  return { name: "triggers", register: (ctx) => registerTriggers(ctx, options) };
}

export const triggersFeature: Feature = createTriggersFeature();

function registerTriggers(ctx: FeatureContext, options: TriggersOptions): void {
  const doc = ctx.store.document<TriggersDoc>("triggers", () => ({ triggers: [] }));
  let timeZone = options.timeZone ?? Intl.DateTimeFormat().resolvedOptions().timeZone;
  // How many times faster than real time intervals run (control interface).
  let speed = 1;

  const sessions = () => {
    const sink = sessionEvents(ctx.store);
    if (!sink) throw new ApiError(503, "sessions are not available", 50300);
    return sink;
  };

  const own = (userId: string, id: string): StoredTrigger => {
    const t = doc.get().triggers.find((x) => x.id === id && x.user_id === userId);
    if (!t) throw notFound("trigger not found");
    return t;
  };

  const scheduleOf = (t: StoredTrigger, after: number): number => {
    if (t.type !== "timer" || !t.enabled) return 0;
    const config = checkTimerConfig(t.config, Number.NEGATIVE_INFINITY);
    const next =
      config.mode === "interval"
        ? after + Math.max(1, Math.round(config.interval_ms / speed))
        : nextFire(config, after, timeZone);
    return t.expires_at > 0 && next >= t.expires_at ? 0 : next;
  };

  /** Reads and checks a trigger body; the token comes back separately and is never stored. */
  const readBody = (userId: string, body: unknown, existing: StoredTrigger | null) => {
    if (!isObject(body)) throw badRequest("the trigger must be a JSON object");
    const now = Date.now();
    const type = str(body.type) || existing?.type || "";
    if (type !== "timer" && type !== "external") throw badRequest("type must be timer or external");
    if (existing && existing.type !== type) throw badRequest("the type of a trigger cannot change");
    const key = str(body.key).trim();
    if (!key.startsWith(`${type}:`) || key.length === type.length + 1)
      throw badRequest(`key must start with "${type}:" followed by a name`);
    if (key.length > MAX_TEXT) throw badRequest(`key must be at most ${MAX_TEXT} characters`);
    if (doc.get().triggers.some((t) => t.user_id === userId && t.key === key && t.id !== existing?.id))
      throw new ApiError(409, "another trigger of yours has this key", 40900);
    const name = str(body.name).trim();
    if (name.length > MAX_TEXT) throw badRequest(`name must be at most ${MAX_TEXT} characters`);
    const scope = str(body.context_scope) || "full";
    if (!SCOPES.includes(scope)) throw badRequest(`context_scope must be one of ${SCOPES.join(", ")}`);
    const target = str(body.target_session_id).trim();
    if (!target) throw badRequest("target_session_id is required");
    if (!sessions().has(userId, target)) throw badRequest("target_session_id names no session of yours");
    const message = str(body.activation_message).trim();
    if (message.length > MAX_MESSAGE) throw badRequest(`activation_message must be at most ${MAX_MESSAGE} characters`);
    const expires = inRange(integer(body, "expires_at"), "expires_at", 0, Number.MAX_SAFE_INTEGER, 0);
    if (expires > 0 && expires <= now) throw badRequest("expires_at is in the past: the trigger would never fire");
    const maxFires = inRange(integer(body, "max_fire_count"), "max_fire_count", 0, 1_000_000_000, 0);
    let config: Record<string, unknown>;
    let token = "";
    if (type === "timer") {
      const timer = checkTimerConfig(body.config ?? {}, now);
      config = { ...timer };
      if (expires > 0) {
        const first = timer.mode === "interval" ? now + timer.interval_ms : nextFire(timer, now, timeZone);
        if (first === 0 || first >= expires) throw badRequest("the trigger expires before it would first fire");
      }
    } else {
      const raw = isObject(body.config) ? body.config : {};
      token = str(raw.token).trim();
      if (token && !TOKEN.test(token)) throw badRequest("config.token must be 8-256 visible characters without spaces");
      config = {};
    }
    return {
      fields: {
        type: type as Kind,
        key,
        name,
        enabled: body.enabled === true,
        target_session_id: target,
        context_scope: scope,
        activation_message: message,
        config,
        expires_at: expires,
        max_fire_count: maxFires,
      },
      token,
    };
  };

  ctx.route("GET", "/triggers", ({ user }) =>
    doc
      .get()
      .triggers.filter((t) => t.user_id === user!.id)
      .map((t) => view(t)),
  );

  ctx.route("POST", "/triggers", ({ user, body }) => {
    if (doc.get().triggers.filter((t) => t.user_id === user!.id).length >= MAX_TRIGGERS)
      throw badRequest(`at most ${MAX_TRIGGERS} triggers`);
    const { fields, token } = readBody(user!.id, body, null);
    const now = Date.now();
    const generated = fields.type === "external" && !token ? randomBytes(24).toString("base64url") : "";
    const t: StoredTrigger = {
      id: `trg_${randomBytes(8).toString("hex")}`,
      user_id: user!.id,
      ...fields,
      token_hash: fields.type === "external" ? hashToken(token || generated) : "",
      fire_count: 0,
      next_fire_at: 0,
      last_fire_at: 0,
      last_error: "",
      payload: "",
      created_at: now,
      updated_at: now,
    };
    t.next_fire_at = scheduleOf(t, now);
    doc.update((d) => {
      d.triggers.unshift(t);
    });
    return view(t, generated);
  });

  ctx.route("POST", "/triggers/:id", ({ user, params, body }) => {
    const existing = own(user!.id, params.id);
    const { fields, token } = readBody(user!.id, body, existing);
    const now = Date.now();
    let updated!: StoredTrigger;
    doc.update((d) => {
      const t = d.triggers.find((x) => x.id === existing.id)!;
      Object.assign(t, fields, { updated_at: now, last_error: "" });
      if (token) t.token_hash = hashToken(token);
      t.next_fire_at = scheduleOf(t, now);
      updated = t;
    });
    return view(updated);
  });

  ctx.route("POST", "/triggers/:id/toggle", ({ user, params, body }) => {
    const existing = own(user!.id, params.id);
    if (!isObject(body) || typeof body.enabled !== "boolean") throw badRequest("enabled must be true or false");
    const enabled = body.enabled;
    const now = Date.now();
    if (enabled && existing.expires_at > 0 && existing.expires_at <= now)
      throw badRequest("the trigger has expired: change its expiry first");
    if (enabled && existing.max_fire_count > 0 && existing.fire_count >= existing.max_fire_count)
      throw badRequest("the trigger has reached its fire limit: raise the limit first");
    if (
      enabled &&
      existing.type === "timer" &&
      checkTimerConfig(existing.config, Number.NEGATIVE_INFINITY).mode === "at"
    ) {
      if (Number(existing.config.fire_at) <= now)
        throw badRequest("config.fire_at has passed: the trigger would never fire");
    }
    let updated!: StoredTrigger;
    doc.update((d) => {
      const t = d.triggers.find((x) => x.id === existing.id)!;
      t.enabled = enabled;
      t.updated_at = now;
      t.next_fire_at = scheduleOf(t, now);
      updated = t;
    });
    return view(updated);
  });

  ctx.route("DELETE", "/triggers/:id", ({ user, params }) => {
    const existing = own(user!.id, params.id);
    doc.update((d) => {
      d.triggers = d.triggers.filter((t) => t.id !== existing.id);
    });
    return null;
  });

  /** One hit: the event goes to the target session; the count, times and limit follow. */
  const fire = (id: string, message: string, payload: string, scheduled: boolean) => {
    const now = Date.now();
    const t = doc.get().triggers.find((x) => x.id === id)!;
    let error = "";
    try {
      sessions().deliver(
        t.user_id,
        t.target_session_id,
        message || t.activation_message || `Trigger ${t.name || t.key} fired`,
      );
    } catch (e) {
      error = `the event could not be queued: ${(e as Error).message}`;
    }
    let updated!: StoredTrigger;
    doc.update((d) => {
      const x = d.triggers.find((y) => y.id === id)!;
      if (error) {
        x.last_error = error;
      } else {
        x.fire_count += 1;
        x.last_fire_at = now;
        x.last_error = "";
        x.payload = payload;
      }
      if (x.max_fire_count > 0 && x.fire_count >= x.max_fire_count) x.enabled = false;
      if (x.type === "timer" && (scheduled || x.next_fire_at === 0)) x.next_fire_at = scheduleOf(x, now);
      if (!x.enabled) x.next_fire_at = 0;
      x.updated_at = now;
      updated = x;
    });
    return { error, trigger: updated };
  };

  ctx.route("POST", "/triggers/:id/fire", ({ user, params, body }) => {
    const t = own(user!.id, params.id);
    const b = isObject(body) ? body : {};
    if (t.type === "external") {
      const given = Buffer.from(hashToken(str(b.token).trim()));
      if (!str(b.token).trim() || !timingSafeEqual(given, Buffer.from(t.token_hash)))
        throw forbidden("the token does not match");
    }
    if (!t.enabled) throw badRequest("the trigger is disabled");
    if (t.expires_at > 0 && t.expires_at <= Date.now()) throw badRequest("the trigger has expired");
    const message = str(b.activation_message).trim();
    if (message.length > MAX_MESSAGE) throw badRequest(`activation_message must be at most ${MAX_MESSAGE} characters`);
    const { error, trigger } = fire(t.id, message, str(b.payload), false);
    if (error) throw new ApiError(502, error, 50200);
    return { event_id: `evt_${randomBytes(8).toString("hex")}`, trigger: view(trigger) };
  });

  // The scheduler: due timers fire; expired ones are switched off.
  const timer = setInterval(() => {
    const now = Date.now();
    for (const t of doc.get().triggers) {
      if (!t.enabled || t.type !== "timer") continue;
      if (t.expires_at > 0 && t.expires_at <= now) {
        doc.update((d) => {
          const x = d.triggers.find((y) => y.id === t.id);
          if (x) Object.assign(x, { enabled: false, next_fire_at: 0, updated_at: now });
        });
      } else if (t.next_fire_at > 0 && t.next_fire_at <= now) {
        fire(t.id, "", "", true);
      }
    }
  }, TICK_MS);
  timer.unref();
  ctx.onClose(() => clearInterval(timer));

  // ---- control interface ----
  // POST triggers/clock {speed?, time_zone?}: intervals run `speed` times faster (1-100000) from
  // their next scheduling on; fixed times are read in `time_zone`. Enabled timers are rescheduled.
  ctx.control("POST", "triggers/clock", (b) => {
    if (b.speed !== undefined) {
      const s = Number(b.speed);
      if (!Number.isFinite(s) || s < 1 || s > 100_000) throw badRequest("speed must be 1-100000");
      speed = s;
    }
    if (b.time_zone !== undefined) {
      try {
        new Intl.DateTimeFormat("en-US", { timeZone: String(b.time_zone) });
      } catch {
        throw badRequest("time_zone names no time zone");
      }
      timeZone = String(b.time_zone);
    }
    const now = Date.now();
    doc.update((d) => {
      for (const t of d.triggers) if (t.enabled && t.type === "timer") t.next_fire_at = scheduleOf(t, now);
    });
    return { speed, time_zone: timeZone };
  });
}
