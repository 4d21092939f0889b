import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

let server: DevServer;
let token: string;
const lines: string[] = [];
before(async () => {
  server = await startDevServer({ listen: "127.0.0.1:0", log: (line) => lines.push(line) });
  token = (await signIn(server)).access_token;
});
after(() => server.close());

const VALUE = "sk-live-0123456789abcdefXYZW";

describe("secrets", () => {
  it("saves, keeps the value on replace_value false, renames by key and deletes, never answering the value", async () => {
    const saved = await call(server, "/api/v1/secrets", { token, body: { secret_key: " OPENAI_API_KEY ", value: VALUE, replace_value: true, description: "model calls" } });
    assert.equal(saved.status, 200);
    assert.equal(saved.body.payload.secret_key, "OPENAI_API_KEY");
    assert.equal(saved.body.payload.has_value, true);
    assert.equal(saved.body.payload.value_preview, "••••••XYZW");

    const kept = await call(server, "/api/v1/secrets", { token, body: { secret_key: "OPENAI_API_KEY", value: "", replace_value: false, description: "changed" } });
    assert.equal(kept.body.payload.has_value, true, "replace_value false keeps the value");
    assert.equal(kept.body.payload.description, "changed");

    const empty = await call(server, "/api/v1/secrets", { token, body: { secret_key: "a b/c?", value: "", replace_value: false, description: "" } });
    assert.equal(empty.status, 400, "slashes are refused");
    const odd = await call(server, "/api/v1/secrets", { token, body: { secret_key: "a b?c%", value: "", replace_value: false } });
    assert.equal(odd.body.payload.has_value, false);
    assert.equal(odd.body.payload.value_preview, "");

    const list = await call(server, "/api/v1/secrets", { token });
    assert.deepEqual(list.body.payload.map((s: { secret_key: string }) => s.secret_key), ["a b?c%", "OPENAI_API_KEY"].sort((a, b) => a.localeCompare(b)));
    assert.ok(!list.text.includes(VALUE) && !list.text.includes("sk-live"), "no value in the list");

    const removed = await call(server, `/api/v1/secrets/${encodeURIComponent("a b?c%")}`, { token, method: "DELETE" });
    assert.equal(removed.status, 200);
    const again = await call(server, `/api/v1/secrets/${encodeURIComponent("a b?c%")}`, { token, method: "DELETE" });
    assert.equal(again.status, 404);
  });

  it("refuses bad saves with messages that never repeat the value", async () => {
    const big = "v".repeat(1024 * 1024);
    for (const [body, message] of [
      [{ secret_key: "", value: "x", replace_value: true }, /secret_key is required/],
      [{ secret_key: "K\nX", value: "x", replace_value: true }, /control characters/],
      [{ secret_key: "BIG", value: big, replace_value: true }, /value is longer than 65536 bytes/],
      [{ secret_key: "K", value: 5, replace_value: true }, /value must be a string/],
      [{ secret_key: "K", value: "x", replace_value: "yes" }, /replace_value must be a boolean/],
    ] as const) {
      const r = await call(server, "/api/v1/secrets", { token, body });
      assert.equal(r.status, 400, message.source);
      assert.match(r.body.message, message);
      assert.ok(r.text.length < 1000, "the answer does not echo the value");
    }
    assert.ok(!lines.some((line) => line.includes(VALUE)), "no value in the server log");
  });
});
