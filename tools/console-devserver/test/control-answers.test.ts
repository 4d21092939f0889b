// Control hooks that change how the API answers: a failure envelope inside HTTP 200, the data
// under `data` or `result` instead of `payload`, and 204 with no body.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;

before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", control: true, log: () => {} });
});
after(() => server.close());

const ctl = async (body: Record<string, unknown>) => {
  const r = await call(server, "/__control/faults", { body });
  assert.equal(r.status, 200, r.text);
  return r;
};

describe("answer shapes through the control interface", () => {
  it("a failure envelope inside HTTP 200 replaces the answer; the call is not served", async () => {
    const t = await signIn(server);
    const before = (await call(server, "/api/v1/me/preferences", { token: t.access_token })).body.payload;
    await ctl({ kind: "envelope", path: "/me/preferences", method: "POST", code: 40901, message: "preference locked" });
    const r = await call(server, "/api/v1/me/preferences", { token: t.access_token, body: { ...before, reply_detail: "detailed" } });
    assert.equal(r.status, 200);
    assert.deepEqual(r.body, { code: 40901, message: "preference locked", success: false });
    const after = (await call(server, "/api/v1/me/preferences", { token: t.access_token })).body.payload;
    assert.deepEqual(after, before);
  });

  it("data and result envelopes carry what payload would have, and 204 answers after serving the call", async () => {
    const t = await signIn(server);
    const expected = (await call(server, "/api/v1/setup")).body.payload;
    for (const [kind, key] of [
      ["data-envelope", "data"],
      ["result-envelope", "result"],
    ] as const) {
      await ctl({ kind, path: "/setup" });
      const r = await call(server, "/api/v1/setup");
      assert.equal(r.status, 200);
      assert.equal(r.body.code, 1);
      assert.equal("payload" in r.body, false, `${kind}: no payload key`);
      assert.deepEqual(r.body[key], expected);
    }

    const current = (await call(server, "/api/v1/me/preferences", { token: t.access_token })).body.payload;
    await ctl({ kind: "no-content", path: "/me/preferences", method: "POST" });
    const saved = await call(server, "/api/v1/me/preferences", { token: t.access_token, body: { ...current, reply_detail: "detailed" } });
    assert.equal(saved.status, 204);
    assert.equal(saved.text, "");
    const reread = await call(server, "/api/v1/me/preferences", { token: t.access_token });
    assert.equal(reread.body.payload.reply_detail, "detailed", "the call was served");
    assert.equal("payload" in reread.body, true, "only the next matching call was reshaped");
  });

  it("refuses an envelope code of 1 (that is success) and unknown kinds", async () => {
    for (const body of [{ kind: "envelope", code: 1 }, { kind: "sideways" }, { kind: "envelope", message: 7 }]) {
      assert.equal((await call(server, "/__control/faults", { body })).status, 400, JSON.stringify(body));
    }
  });
});
