import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { features } from "../src/features/index.ts";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
let mainId: string;

before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", log: () => {}, features });
  token = (await signIn(server)).access_token;
  mainId = (await call(server, "/api/v1/sessions/ensure-main", { token })).body.payload.id;
});
after(() => server.close());

describe("session list and rename", () => {
  it("pages the user's sessions with page, page_size and total, and searches by name", async () => {
    const r = await call(server, "/api/v1/sessions/page?page=1&page_size=20", { token });
    assert.equal(r.status, 200);
    const { items, page, page_size, total } = r.body.payload;
    assert.deepEqual([page, page_size], [1, 20]);
    assert.ok(total >= 1 && items.some((s: { id: string }) => s.id === mainId));
    const none = await call(server, "/api/v1/sessions/page?query=no-such-session-anywhere", { token });
    assert.deepEqual([none.body.payload.items, none.body.payload.total], [[], 0]);
    const bad = await call(server, "/api/v1/sessions/page?page=0", { token });
    assert.equal(bad.status, 400);
  });

  it("renames with the trimmed name and answers the record", async () => {
    const r = await call(server, `/api/v1/sessions/${mainId}/name`, { token, body: { name: "  Planning  " } });
    assert.equal(r.status, 200);
    assert.equal(r.body.payload.name, "Planning");
    assert.equal(r.body.payload.id, mainId);
  });

  for (const [label, body, status, message] of [
    ["blank", { name: "   " }, 400, "name is required"],
    ["missing", {}, 400, "name is required"],
    ["10 KB", { name: "x".repeat(10 * 1024) }, 400, "name is longer than 200 characters"],
  ] as const) {
    it(`refuses a ${label} name and keeps the old one`, async () => {
      const r = await call(server, `/api/v1/sessions/${mainId}/name`, { token, body });
      assert.equal(r.status, status);
      assert.equal(r.body.message, message);
      const list = await call(server, "/api/v1/sessions", { token });
      assert.equal(list.body.payload.find((s: { id: string }) => s.id === mainId).name, "Planning");
    });
  }

  it("a session that is not there is 404", async () => {
    const r = await call(server, "/api/v1/sessions/abc123/name", { token, body: { name: "x" } });
    assert.equal(r.status, 404);
  });
});
