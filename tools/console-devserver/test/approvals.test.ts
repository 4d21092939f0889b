import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
  token = (await signIn(server)).access_token;
});
after(() => server.close());

describe("approvals", () => {
  it("lists seeded tickets of the caller only, without the owner", async () => {
    const seeded = await call(server, "/__control/approvals/seed", { body: { user_name: "demo", count: 5000 } });
    assert.equal(seeded.status, 200);
    const r = await call(server, "/api/v1/approvals", { token });
    assert.equal(r.status, 200);
    assert.equal(r.body.payload.length, 5000);
    const first = r.body.payload[0];
    assert.equal(first.user_id, undefined);
    assert.deepEqual(Object.keys(first.preview).sort(), [
      "body_summary",
      "command",
      "detail",
      "recipient",
      "structure",
      "subject",
      "working_dir",
    ]);
  });

  it("keeps unknown keys of a saved policy and refuses a bad one whole", async () => {
    const empty = await call(server, "/api/v1/me/approval-policy", { token });
    assert.deepEqual(empty.body.payload, { rules: [] });
    const policy = {
      version: 3,
      rules: [
        { decision: "deny", operation: "process.exec", note: "mine" },
        { approval: { required: true, default_ttl_seconds: 60 } },
      ],
    };
    const saved = await call(server, "/api/v1/me/approval-policy", { token, body: policy });
    assert.equal(saved.status, 200);
    assert.deepEqual(saved.body.payload, policy);
    for (const [body, message] of [
      [[], /must be a JSON object/],
      [{ rules: {} }, /rules must be an array/],
      [{ rules: [{ decision: "maybe" }] }, /rules\[0\]\.decision/],
      [{ rules: [{}, { operation: "disk.format" }] }, /rules\[1\]\.operation/],
      [{ rules: [{ approval: { default_ttl_seconds: -5 } }] }, /default_ttl_seconds/],
    ] as const) {
      const r = await call(server, "/api/v1/me/approval-policy", { token, body });
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.match(r.body.message, message);
    }
    const still = await call(server, "/api/v1/me/approval-policy", { token });
    assert.deepEqual(still.body.payload, policy, "a refused save changes nothing");
  });
});
