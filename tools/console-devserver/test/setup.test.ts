import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { startDevServer, type DevServer } from "../src/server.ts";
import { call, signIn } from "./helpers.ts";

const dirs: string[] = [];
const tempDir = () => {
  const d = mkdtempSync(join(tmpdir(), "devserver-setup-"));
  dirs.push(d);
  return d;
};
after(() => dirs.forEach((d) => rmSync(d, { recursive: true, force: true })));

const start = (dataDir?: string) => startDevServer({ listen: "127.0.0.1:0", fresh: true, dataDir, control: true, log: () => {} });
const setup = async (server: DevServer) => (await call(server, "/api/v1/setup")).body.payload;
const MODEL = { id: "", model_name: "primary", provider_type: "devserver_echo", real_name: "echo-1", base_url: "", api_key: "sk-test-key", timeout_seconds: 0, is_default: true, capabilities: { supports_chat: true }, default_policy: {}, headers: {}, description: "" };

async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, ms = 10_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 30));
  }
}

async function adminToken(server: DevServer, root: string) {
  assert.equal((await call(server, "/api/v1/setup/root-dir", { body: { root_dir: root } })).body.code, 1);
  assert.equal((await call(server, "/api/v1/setup/admin", { body: { user_name: "root.admin", password: "s3cret-Pass" } })).body.code, 1);
  return (await signIn(server, "root.admin", "s3cret-Pass")).access_token;
}

describe("setup wizard on a fresh server", () => {
  it("refuses bad data directories and administrators with a clear message", async () => {
    const server = await start();
    const data = tempDir();
    try {
      const readOnly = join(data, "read-only");
      mkdirSync(readOnly);
      chmodSync(readOnly, 0o500);
      // a path below a plain file cannot be created, not even by root
      const file = join(data, "plain-file");
      writeFileSync(file, "");
      const rootDirs: [string, RegExp][] = [
        ["", /required/],
        ["relative/dir", /absolute/],
        [`${data}/a/../b`, /".."/],
        [join(file, "data"), /not writable by the server \(E/],
        // root ignores permission bits; its check is the same code path
        ...(process.getuid?.() === 0 ? [] : ([[join(readOnly, "x"), /not writable/]] as [string, RegExp][])),
      ];
      for (const [root_dir, message] of rootDirs) {
        const r = await call(server, "/api/v1/setup/root-dir", { body: { root_dir } });
        assert.equal(r.body.success, false, root_dir);
        assert.match(r.body.message, message);
      }
      assert.equal((await setup(server)).root_dir_configured, false);
      // no administrator before the directory
      assert.match((await call(server, "/api/v1/setup/admin", { body: { user_name: "admin", password: "123456" } })).body.message, /data directory first/);

      assert.equal((await call(server, "/api/v1/setup/root-dir", { body: { root_dir: `  ${data}/root  ` } })).body.payload.root_dir, `${data}/root`);
      const admins: [unknown, RegExp][] = [
        [{ user_name: "<b>boss</b>", password: "123456" }, /start with a letter/],
        [{ user_name: "9lives", password: "123456" }, /start with a letter/],
        [{ user_name: "admin", password: "12345" }, /at least 6/],
        [{ user_name: "a".repeat(65), password: "123456" }, /64/],
      ];
      for (const [body, message] of admins) assert.match((await call(server, "/api/v1/setup/admin", { body })).body.message, message);
      assert.equal((await setup(server)).admin_required, true);
      assert.equal((await call(server, "/api/v1/setup/admin", { body: { user_name: " admin ", password: "密码密码密码" } })).body.payload.admin_required, false);
      await signIn(server, "admin", "密码密码密码");
      // the second administrator and an anonymous directory change are refused
      assert.match((await call(server, "/api/v1/setup/admin", { body: { user_name: "other", password: "123456" } })).body.message, /already exists/);
      assert.equal((await call(server, "/api/v1/setup/root-dir", { body: { root_dir: `${data}/elsewhere` } })).status, 401);
    } finally {
      await server.close();
    }
  });

  it("walks every step; a failing stage is retried without running finished stages twice", async () => {
    const server = await start();
    try {
      const token = await adminToken(server, join(tempDir(), "root"));
      assert.match((await call(server, "/api/v1/admin/setup/complete", { token, body: {} })).body.message, /model, runtime assets, runtime components/);

      assert.equal((await call(server, "/api/v1/admin/models/actions/test", { token, body: MODEL })).body.payload.output_text, "pong");
      const bad = await call(server, "/api/v1/admin/models/actions/test", { token, body: { ...MODEL, provider_type: "openai_compatible", base_url: "http://127.0.0.1:9", timeout_seconds: 2 } });
      assert.match(bad.body.message, /model test failed/);
      const saved = await call(server, "/api/v1/admin/models", { token, body: MODEL });
      assert.equal(saved.body.payload.api_key, "", "the key never goes back out");
      assert.equal((await call(server, "/api/v1/admin/models", { token })).body.payload.length, 1);

      // components wait for the runtime assets
      assert.match((await call(server, "/api/v1/admin/file-processing/components/actions/install", { token, body: { capability: "runtime.python" } })).body.message, /Runtime Assets first/);

      await call(server, "/__control/setup/runtime", { body: { step_ms: 5, fail_stage: "extract" } });
      const first = await call(server, "/api/v1/admin/setup/runtime-assets/install", { token, body: {} });
      assert.equal(first.body.payload.installing, true);
      const failed = await waitFor("the injected failure", async () => {
        const s = await setup(server);
        return s.runtime_assets.error ? s.runtime_assets : undefined;
      });
      assert.equal(failed.installing, false);
      assert.equal(failed.stage, "extract");
      assert.ok(failed.progress > 50 && failed.progress < 100, `progress ${failed.progress}`);

      await call(server, "/api/v1/admin/setup/runtime-assets/install", { token, body: {} });
      const ready = await waitFor("the runtime assets", async () => {
        const s = await setup(server);
        return s.runtime_assets.ready ? s.runtime_assets : undefined;
      });
      assert.deepEqual([ready.progress, ready.error, ready.installing], [100, "", false]);
      const runs = (await call(server, "/__control/setup/runtime", { body: {} })).body.payload.runs;
      assert.ok(Object.values(runs).every((n) => n === 1), JSON.stringify(runs));

      const components = (await call(server, "/api/v1/admin/file-processing/components", { token })).body.payload;
      const missing = components.components.filter((c: any) => c.required && !c.ready);
      assert.equal(missing.length, 3);
      assert.ok(missing.every((c: any) => c.installable));
      for (const c of missing) await call(server, "/api/v1/admin/file-processing/components/actions/install", { token, body: { capability: c.capability } });
      assert.equal((await call(server, "/api/v1/admin/file-processing/components/refresh", { token, body: {} })).body.payload.ready, true);

      const done = await call(server, "/api/v1/admin/setup/complete", { token, body: {} });
      assert.equal(done.body.payload.completed, true);
      assert.equal((await call(server, "/api/v1/me/state", { token })).body.payload.setup_required, false);
      // a finished setup takes no more changes
      assert.match((await call(server, "/api/v1/setup/root-dir", { token, body: { root_dir: "/tmp" } })).body.message, /already complete/);
    } finally {
      await server.close();
    }
  });

  it("a setup interrupted during the installation resumes after a restart", async () => {
    const data = tempDir();
    const root = join(data, "root");
    let server = await start(data);
    const token = await adminToken(server, root);
    await call(server, "/__control/setup/runtime", { body: { step_ms: 40 } });
    await call(server, "/api/v1/admin/setup/runtime-assets/install", { token, body: {} });
    await waitFor("the download", async () => ((await setup(server)).runtime_assets.stage === "download" ? true : undefined));
    await server.close();

    server = await start(data);
    try {
      const s = await setup(server);
      assert.equal(s.root_dir, root);
      assert.equal(s.admin_required, false);
      assert.equal(s.runtime_assets.installing, true);
      await waitFor("the runtime assets", async () => ((await setup(server)).runtime_assets.ready ? true : undefined));
      assert.ok(existsSync(join(root, "runtime", "REVISION")));
      const runs = (await call(server, "/__control/setup/runtime", { body: {} })).body.payload.runs;
      assert.equal(runs.catalog, 1, "finished stages did not run again");
      for (const name of ["setup.json", "models.json", "users.json"]) {
        if (existsSync(join(data, name))) assert.ok(!readFileSync(join(data, name), "utf8").includes("s3cret-Pass"), name);
      }
    } finally {
      await server.close();
    }
  });
});
