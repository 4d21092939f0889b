import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { nextFire, zonedInstant } from "../src/features/trigger-schedule.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
let mainId: string;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
  token = (await signIn(server)).access_token;
  mainId = (await call(server, "/api/v1/sessions/ensure-main", { token })).body.payload.id;
});
after(() => server.close());

const timer = (config: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  type: "timer",
  key: `timer:t-${Math.random().toString(36).slice(2)}`,
  name: "Daily journal",
  enabled: true,
  target_session_id: mainId,
  context_scope: "full",
  activation_message: "Write the journal",
  config,
  expires_at: 0,
  max_fire_count: 0,
  ...extra,
});

const iso = (n: number) => new Date(n).toISOString();

describe("trigger schedule", () => {
  it("places fixed times in the zone, across daylight-saving changes", () => {
    const cases: [string, number, Parameters<typeof nextFire>[0], string, string][] = [
      [
        "daily, later the same day",
        Date.UTC(2026, 0, 1, 0),
        { mode: "fixed_time", fixed_plan: "daily", hour: 9, minute: 0 },
        "Asia/Shanghai",
        "2026-01-01T01:00:00.000Z",
      ],
      [
        "daily, passed today",
        Date.UTC(2026, 0, 1, 12),
        { mode: "fixed_time", fixed_plan: "daily", hour: 9, minute: 0 },
        "Asia/Shanghai",
        "2026-01-02T01:00:00.000Z",
      ],
      [
        "weekly on Sunday",
        Date.UTC(2026, 0, 1, 12),
        { mode: "fixed_time", fixed_plan: "weekly", hour: 7, minute: 5, weekday: 0 },
        "UTC",
        "2026-01-04T07:05:00.000Z",
      ],
      [
        "monthly day 31 skips April",
        Date.UTC(2026, 3, 1),
        { mode: "fixed_time", fixed_plan: "monthly", hour: 0, minute: 0, day: 31 },
        "UTC",
        "2026-05-31T00:00:00.000Z",
      ],
      [
        "a skipped 02:30 fires an hour on",
        Date.UTC(2026, 2, 28, 12),
        { mode: "fixed_time", fixed_plan: "daily", hour: 2, minute: 30 },
        "Europe/Berlin",
        "2026-03-29T01:30:00.000Z",
      ],
      [
        "a doubled 02:30 fires at the first",
        Date.UTC(2026, 9, 24, 12),
        { mode: "fixed_time", fixed_plan: "daily", hour: 2, minute: 30 },
        "Europe/Berlin",
        "2026-10-25T00:30:00.000Z",
      ],
      [
        "New York after the change forward",
        Date.UTC(2026, 2, 8, 12),
        { mode: "fixed_time", fixed_plan: "daily", hour: 9, minute: 0 },
        "America/New_York",
        "2026-03-08T13:00:00.000Z",
      ],
      ["interval", 1000, { mode: "interval", interval_ms: 1500 }, "UTC", iso(2500)],
      ["absolute time ahead", 1000, { mode: "at", fire_at: 5000 }, "UTC", iso(5000)],
    ];
    for (const [name, after, config, zone, want] of cases) assert.equal(iso(nextFire(config, after, zone)), want, name);
    assert.equal(nextFire({ mode: "at", fire_at: 5000 }, 5000, "UTC"), 0, "an absolute time passed never fires");
    assert.equal(iso(zonedInstant(2026, 10, 25, 2, 30, "Europe/Berlin")), "2026-10-25T00:30:00.000Z");
  });
});

describe("triggers", () => {
  it("refuses schedules that are invalid, never fire or fire more than once a second, saving nothing", async () => {
    const now = Date.now();
    const cases: [Record<string, unknown>, RegExp][] = [
      [timer({ mode: "interval", interval_ms: 999 }), /at least 1000/],
      [timer({ mode: "interval", interval_ms: "soon" }), /interval_ms must be a whole number/],
      [timer({ mode: "at", fire_at: now - 1000 }), /never fire/],
      [timer({ mode: "fixed_time", fixed_plan: "monthly", day: 32 }), /config.day must be 1-31/],
      [timer({ mode: "fixed_time", fixed_plan: "daily", hour: 24 }), /config.hour must be 0-23/],
      [timer({ mode: "fixed_time", fixed_plan: "weekly", weekday: 7 }), /config.weekday must be 0-6/],
      [timer({ mode: "cron" }), /config.mode must be one of/],
      [
        timer({ mode: "interval", interval_ms: 3_600_000 }, { expires_at: now + 60_000 }),
        /expires before it would first fire/,
      ],
      [timer({ mode: "interval", interval_ms: 60_000 }, { expires_at: now - 1 }), /expires_at is in the past/],
      [timer({ mode: "interval", interval_ms: 60_000 }, { key: "external:x" }), /key must start with "timer:"/],
      [timer({ mode: "interval", interval_ms: 60_000 }, { target_session_id: "nope" }), /names no session/],
      [{ ...timer({}), type: "cron" }, /type must be timer or external/],
    ];
    for (const [body, message] of cases) {
      const r = await call(server, "/api/v1/triggers", { token, body });
      assert.equal(r.status, 400, String(message));
      assert.match(r.body.message, message);
    }
    assert.deepEqual((await call(server, "/api/v1/triggers", { token })).body.payload, []);
  });

  it("gives an external trigger's generated token once, keeps it on edit, and checks it on fire", async () => {
    const body = { ...timer({}), type: "external", key: "external:inbox", config: {} };
    const created = (await call(server, "/api/v1/triggers", { token, body })).body.payload;
    assert.match(created.token_once, /^[A-Za-z0-9_-]{32}$/);
    assert.equal(created.config.token_set, true);
    assert.equal(created.config.token, undefined);
    const listed = (await call(server, "/api/v1/triggers", { token })).body.payload.find(
      (t: any) => t.id === created.id,
    );
    assert.equal(listed.token_once, "");
    assert.ok(!JSON.stringify(listed).includes(created.token_once));
    const edited = (await call(server, `/api/v1/triggers/${created.id}`, { token, body: { ...body, name: "Inbox" } }))
      .body.payload;
    assert.equal(edited.token_once, "");
    assert.equal(edited.name, "Inbox");
    const wrong = await call(server, `/api/v1/triggers/${created.id}/fire`, {
      token,
      body: { token: "wrong-token", activation_message: "" },
    });
    assert.equal(wrong.status, 403);
    const fired = await call(server, `/api/v1/triggers/${created.id}/fire`, {
      token,
      body: { token: created.token_once, activation_message: "from outside", payload: "", occurred_at: 0, refs: [] },
    });
    assert.equal(fired.status, 200, fired.text);
    assert.match(fired.body.payload.event_id, /^evt_/);
    assert.equal(fired.body.payload.trigger.fire_count, 1);
    const dup = await call(server, "/api/v1/triggers", { token, body });
    assert.equal(dup.status, 409);
    assert.equal((await call(server, `/api/v1/triggers/${created.id}`, { method: "DELETE", token })).status, 200);
  });

  it("fires a timer on the fast clock into its session, stops at the fire limit, and toggles", async () => {
    await call(server, "/__control/triggers/clock", { body: { speed: 600 } });
    // a session of its own, idle, so that the first hit is stored at once
    const sub = (await call(server, "/__control/sessions/sub", { body: { name: "Ticks" } })).body.payload;
    const created = (
      await call(server, "/api/v1/triggers", {
        token,
        body: timer(
          { mode: "interval", interval_ms: "60000" },
          { max_fire_count: "2", activation_message: "tick", target_session_id: sub.id },
        ),
      })
    ).body.payload;
    assert.ok(created.next_fire_at > Date.now() - 1000 && created.next_fire_at < Date.now() + 1000);
    let current = created;
    for (let i = 0; i < 200 && current.enabled; i += 1) {
      await new Promise((r) => setTimeout(r, 100));
      current = (await call(server, "/api/v1/triggers", { token })).body.payload.find((t: any) => t.id === created.id);
    }
    assert.equal(current.fire_count, 2);
    assert.equal(current.enabled, false, "the limit switches it off");
    assert.equal(current.next_fire_at, 0);
    const stored = (await call(server, "/__control/sessions/stored", { body: { session_id: sub.id } })).body.payload;
    assert.ok(
      stored.some((m: any) => m.role === "user" && JSON.stringify(m.content).includes("tick")),
      JSON.stringify(stored).slice(0, 800),
    );
    const refused = await call(server, `/api/v1/triggers/${created.id}/toggle`, { token, body: { enabled: true } });
    assert.match(refused.body.message, /fire limit/);
    const raised = await call(server, `/api/v1/triggers/${created.id}`, {
      token,
      body: {
        ...timer({ mode: "interval", interval_ms: 60000 }),
        key: created.key,
        target_session_id: sub.id,
        enabled: false,
        max_fire_count: 0,
      },
    });
    assert.equal(raised.status, 200, raised.text);
    const on = (await call(server, `/api/v1/triggers/${created.id}/toggle`, { token, body: { enabled: true } })).body
      .payload;
    assert.equal(on.enabled, true);
    assert.ok(on.next_fire_at > 0);
    await call(server, "/__control/triggers/clock", { body: { speed: 1 } });
  });
});
