import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { buckets, tokenUsageReport } from "../src/features/token-usage.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
  token = (await signIn(server)).access_token;
});
after(() => server.close());

describe("token usage", () => {
  it("buckets each range in local time", () => {
    const now = new Date(2026, 2, 18, 15, 30); // a Wednesday
    assert.equal(buckets("today", now).starts.length, 24);
    assert.deepEqual(buckets("week", now).starts.map((d) => d.getDate()), [16, 17, 18, 19, 20, 21, 22]);
    assert.equal(buckets("month", now).starts.length, 31);
    assert.deepEqual(buckets("year", now).starts.map((d) => d.getMonth()), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
    assert.equal(buckets("custom", now, new Date(2026, 0, 30), new Date(2026, 1, 2)).starts.length, 4);
  });

  it("reports months back, sums its points and leaves the future empty", () => {
    const now = new Date(2026, 5, 10, 12);
    const report = tokenUsageReport("u1", "year", now);
    const months = report.points.map((p) => p.total_tokens);
    assert.ok(months.slice(0, 5).every((t) => t > 0), "earlier months have data");
    assert.ok(months.slice(6).every((t) => t === 0), "later months are empty");
    assert.equal(report.summary.total_tokens, months.reduce((a, b) => a + b, 0));
    assert.equal(report.summary.total_tokens, report.models.reduce((a, m) => a + m.summary.total_tokens, 0));
    assert.deepEqual(tokenUsageReport("u1", "year", now), report, "the same period gives the same figures");
  });

  it("answers the call and refuses bad ranges with clear messages", async () => {
    const ok = await call(server, "/api/v1/me/token-usage?range=custom&start_date=2026-01-01&end_date=2026-03-31", { token });
    assert.equal(ok.status, 200);
    assert.equal(ok.body.payload.points.length, 90);
    for (const [query, message] of [
      ["range=decade", /range must be one of/],
      ["range=custom&start_date=2026-01-01", /end_date must be a date/],
      ["range=custom&start_date=2026-02-30&end_date=2026-03-01", /not a calendar date/],
      ["range=custom&start_date=2026-03-01&end_date=2026-01-01", /must not be before/],
      ["range=custom&start_date=2024-01-01&end_date=2026-01-01", /at most 366 days/],
    ] as const) {
      const r = await call(server, `/api/v1/me/token-usage?${query}`, { token });
      assert.equal(r.status, 400, query);
      assert.match(r.body.message, message);
    }
  });
});
