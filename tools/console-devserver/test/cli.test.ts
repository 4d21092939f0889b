import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { describe, it } from "node:test";
import { parseCommandLine, parseUserFlag } from "../src/cli.ts";
import { parseListen, resolveOptions } from "../src/options.ts";

describe("command line", () => {
  it("reads --user flags", () => {
    const cases: [string, object | RegExp][] = [
      ["alice:pw", { user_name: "alice", password: "pw", is_admin: false }],
      ["root:a:b:admin", { user_name: "root", password: "a:b", is_admin: true }],
      ["nopass", /NAME:PASSWORD/],
      [":pw", /NAME:PASSWORD/],
      ["x::admin", /empty password/],
    ];
    for (const [flag, want] of cases) {
      if (want instanceof RegExp) assert.throws(() => parseUserFlag(flag), want, flag);
      else assert.deepEqual({ ...parseUserFlag(flag), advanced_enabled: undefined }, { ...want, advanced_enabled: undefined }, flag);
    }
  });

  it("checks listen addresses and the token lifetime", () => {
    assert.deepEqual(parseListen("[::1]:0"), { host: "::1", port: 0 });
    for (const bad of ["8787", "127.0.0.1:", "127.0.0.1:99999", "a b:1"]) assert.throws(() => parseListen(bad), /--listen/, bad);
    assert.throws(() => resolveOptions({ listen: "0.0.0.0:8787" }), /non-loopback/);
    assert.equal(resolveOptions({ listen: "0.0.0.0:8787", allowRemote: true }).host, "0.0.0.0");
    assert.throws(() => parseCommandLine(["--token-ttl", "5s"]), /whole number/);
    assert.throws(() => resolveOptions({ tokenTtlSeconds: 0 }), /positive/);
    assert.throws(() => parseCommandLine(["--bogus"]));
  });

  it("takes the demo password from the environment and does not print it", async () => {
    assert.equal(resolveOptions({}, { ORVANE_DEV_DEMO_PASSWORD: "from-env" }).demoPassword, "from-env");
    assert.equal(resolveOptions({}, {}).demoPassword, "orvane-demo");
    const out = await runMain(["--listen", "127.0.0.1:0"], { ORVANE_DEV_DEMO_PASSWORD: "hidden-pass-123" });
    assert.match(out.split("\n")[0], /^\{"listening":"http:\/\/127\.0\.0\.1:\d+"\}$/);
    assert.ok(!out.includes("hidden-pass-123"));
    assert.match(out, /ORVANE_DEV_DEMO_PASSWORD/);
    const plain = await runMain(["--listen", "127.0.0.1:0"], {});
    assert.match(plain, /password orvane-demo/);
  });
});

/** Runs the real entry until it printed its sign-in line, then stops it. */
function runMain(args: string[], env: Record<string, string>): Promise<string> {
  return new Promise((resolve, reject) => {
    const { ORVANE_DEV_DEMO_PASSWORD: _drop, ...base } = process.env;
    const child = spawn(process.execPath, ["--import", "tsx", new URL("../src/main.ts", import.meta.url).pathname, ...args], { env: { ...base, ...env } });
    let out = "";
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`no sign-in line: ${out}`));
    }, 15000);
    child.stdout.on("data", (d) => {
      out += d;
      if (/sign-in: user "demo"[^\n]*\n/.test(out)) {
        clearTimeout(timer);
        child.kill("SIGTERM");
      }
    });
    child.on("exit", () => resolve(out));
  });
}
