import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { startDevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

const dirs: string[] = [];
const tempDir = () => {
  const d = mkdtempSync(join(tmpdir(), "devserver-test-"));
  dirs.push(d);
  return d;
};
after(() => dirs.forEach((d) => rmSync(d, { recursive: true, force: true })));
const start = (dataDir: string, extra = {}) => startDevServer({ listen: "127.0.0.1:0", dataDir, control: true, log: () => {}, ...extra });

describe("--data", () => {
  it("keeps users, sign-ins and preferences across a restart; no password in the clear", async () => {
    const dir = tempDir();
    let server = await start(dir);
    await call(server, "/__control/users", { body: { user_name: "carol", password: "carol-secret-pw", advanced_enabled: true } });
    const t = await signIn(server, "carol", "carol-secret-pw");
    await call(server, "/api/v1/me/preferences", { token: t.access_token, body: { response_language_mode: "en" } });
    await server.close();

    server = await start(dir);
    try {
      // same signing key and sign-in: the old access token still works, and so does the refresh token
      const me = await call(server, "/api/v1/me/state", { token: t.access_token });
      assert.equal(me.status, 200);
      assert.equal(me.body.payload.advanced_enabled, true);
      assert.equal((await call(server, "/api/v1/me/preferences", { token: t.access_token })).body.payload.response_language_mode, "en");
      const renewed = await call(server, "/api/v1/auth/token", { body: { grant_type: "refresh_token", refresh_token: t.refresh_token } });
      assert.equal(renewed.status, 200);
      await signIn(server, "carol", "carol-secret-pw");
    } finally {
      await server.close();
    }
    // Features keep folders of their own (skills, workspace files) beside the JSON files.
    const files = readdirSync(dir, { recursive: true, encoding: "utf8" }).filter((name) => statSync(join(dir, name)).isFile());
    assert.ok(files.length > 0);
    for (const name of files) {
      const text = readFileSync(join(dir, name), "utf8");
      assert.ok(!text.includes("carol-secret-pw") && !text.includes("orvane-demo"), `${name} holds a password`);
      assert.ok(!text.includes(t.refresh_token), `${name} holds a refresh token`);
      assert.equal(statSync(join(dir, name)).mode & 0o077, 0, `${name} is readable by others`);
    }
  });

  it("without a data folder a restart forgets everything, and tokens of the old run are refused", async () => {
    let server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
    const t = await signIn(server);
    await server.close();
    server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
    try {
      assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).status, 401);
    } finally {
      await server.close();
    }
  });

  it("refuses to start on an unreadable data file and leaves it as it was", async () => {
    const dir = tempDir();
    writeFileSync(join(dir, "users.json"), "{ half written");
    await assert.rejects(start(dir), /cannot read data file .*users\.json/);
    assert.equal(readFileSync(join(dir, "users.json"), "utf8"), "{ half written");
  });

  it("a changed demo password takes effect on the next start", async () => {
    const dir = tempDir();
    await (await start(dir)).close();
    const server = await start(dir, { demoPassword: "another-one" });
    try {
      await signIn(server, "demo", "another-one");
      assert.equal((await call(server, "/api/v1/auth/token", { body: { grant_type: "password", username: "demo", password: "orvane-demo" } })).status, 401);
    } finally {
      await server.close();
    }
  });
});

describe("--fresh", () => {
  it("reports setup needed until an administrator exists and setup completes", async () => {
    const server = await startDevServer({ listen: "127.0.0.1:0", fresh: true, log: () => {} });
    try {
      const s0 = (await call(server, "/api/v1/setup")).body.payload;
      assert.deepEqual([s0.completed, s0.admin_required], [false, true]);
      assert.equal((await call(server, "/api/v1/auth/token", { body: { grant_type: "password", username: "demo", password: "orvane-demo" } })).status, 401);
      const root = mkdtempSync(join(tmpdir(), "devserver-test-root-"));
      dirs.push(root);
      assert.equal((await call(server, "/api/v1/setup/root-dir", { body: { root_dir: root } })).body.code, 1);
      const s1 = (await call(server, "/api/v1/setup/admin", { body: { user_name: "root", password: "root-pw" } })).body.payload;
      assert.deepEqual([s1.completed, s1.admin_required], [false, false]);
      const again = await call(server, "/api/v1/setup/admin", { body: { user_name: "root2", password: "x" } });
      assert.equal(again.body.code === 1, false);
      const t = await signIn(server, "root", "root-pw");
      assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).body.payload.setup_required, true);
      // completion waits for the remaining steps (the whole walk: setup.test.ts)
      const early = await call(server, "/api/v1/admin/setup/complete", { method: "POST", token: t.access_token });
      assert.match(early.body.message, /setup is not finished/);
      assert.equal((await call(server, "/api/v1/me/state", { token: t.access_token })).body.payload.setup_required, true);
    } finally {
      await server.close();
    }
  });
});
