// The client updating itself in a real window: the installed 0.0.2 build, driven
// through WebKitWebDriver, starts the update through the page bridge; the
// window closes, the helper swaps the executable and the new build starts.
// Run by scripts/test-update-e2e.sh, which builds both versions, publishes the
// new one and serves the release folder (paths in the ORVANE_UPDATE_* variables).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { Driver, WebDriverError } from "../window/webdriver.ts";

const installed = process.env.ORVANE_UPDATE_INSTALLED ?? "";
const newBuild = process.env.ORVANE_UPDATE_NEW_BUILD ?? "";
const oldVersion = process.env.ORVANE_UPDATE_OLD_VERSION ?? "0.0.2";
const newVersion = process.env.ORVANE_UPDATE_NEW_VERSION ?? "0.0.3";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Ids of the processes whose executable is exactly `file` (not a deleted or renamed one). */
function processesRunning(file: string): number[] {
  const pids: number[] = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`) === file) pids.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return pids;
}

async function waitUntil<T>(what: string, probe: () => T | undefined | false, timeoutMs: number): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

test("the installed client updates itself to the published version", { timeout: 180_000 }, async (t) => {
  assert.ok(installed && newBuild, "ORVANE_UPDATE_INSTALLED and ORVANE_UPDATE_NEW_BUILD must be set");
  const installDir = path.dirname(installed);
  const oldBytes = fs.readFileSync(installed);
  const driver = await Driver.start({ env: { ...process.env, ORVANE_AUTOMATION: "1" } });
  let started: number[] = [];
  try {
    const session = await driver.newSession(installed);
    await session.setTimeouts({ script: 60_000 });
    const oldPids = await waitUntil("the old client", () => processesRunning(installed).length > 0 && processesRunning(installed), 10_000);
    await session.waitFor("return !!(window.orvaneHost && window.orvaneHost.App);", 20_000);

    const info = await session.evaluate<Record<string, unknown>>(
      "return await window.orvaneHost.App.GetClientUpdateInfo();",
    );
    assert.deepEqual(info, { current_version: oldVersion, latest_version: newVersion, update_available: true });

    try {
      await session.evaluate("await window.orvaneHost.App.StartClientUpdate(); return true;");
    } catch (e) {
      // A rejected start comes back as a page error and fails the test. The
      // window closes 250 ms after a successful start, which can beat the
      // driver's answer; the checks below then show whether the update ran.
      if (!(e instanceof WebDriverError)) throw e;
      t.diagnostic(`the window closed before the driver answered: ${e.message}`);
    }
    t.diagnostic(`update started from pid ${oldPids.join(",")}`);

    // The window closes about 250 ms later; the helper waits 1.5 s, swaps and starts the new build.
    await waitUntil("the old client to end", () => oldPids.every((pid) => !fs.existsSync(`/proc/${pid}`)), 10_000);
    t.diagnostic("old client ended");
    started = await waitUntil(
      "the new client to start",
      () => {
        const pids = processesRunning(installed).filter((pid) => !oldPids.includes(pid));
        return pids.length > 0 && pids;
      },
      40_000,
    );
    t.diagnostic(`new client started: pid ${started.join(",")}`);

    assert.ok(fs.readFileSync(installed).equals(fs.readFileSync(newBuild)), "installed file is the new build");
    assert.ok(!fs.readFileSync(installed).equals(oldBytes));
    await waitUntil(
      "the backup and staging folder to go",
      () => fs.readdirSync(installDir).length === 1,
      10_000,
    ).catch(() => undefined);
    assert.deepEqual(fs.readdirSync(installDir), [path.basename(installed)], "no backup or staging folder left");
    // The new client keeps running (it did not fail on start).
    await sleep(1000);
    assert.ok(started.some((pid) => fs.existsSync(`/proc/${pid}`)), "the new client is running");
  } catch (e) {
    t.diagnostic(`driver output: ${driver.log().slice(-2000)}`);
    throw e;
  } finally {
    for (const pid of started) {
      try {
        process.kill(pid, "SIGTERM");
      } catch {
        // already ended
      }
    }
    await driver.stop();
  }
});
