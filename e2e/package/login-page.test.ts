// The client unpacked from the Debian package (ORVANE_CLIENT, set by
// scripts/test-package.sh) opens its window and shows the login page of the
// embedded console. Needs a display (the script runs Xvfb).
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { Driver, type Session } from "../window/webdriver.ts";

test("the packaged client opens its login page", { timeout: 90_000 }, async () => {
  const client = process.env.ORVANE_CLIENT;
  assert.ok(client, "ORVANE_CLIENT is not set: run through scripts/test-package.sh");
  assert.ok(process.env.DISPLAY, "no display: run through scripts/test-package.sh");
  const home = mkdtempSync(join(tmpdir(), "orvane-package-"));
  const driver = await Driver.start({
    env: { ...process.env, ORVANE_AUTOMATION: "1", XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") },
  });
  let session: Session | null = null;
  try {
    session = await driver.newSession(client);
    await session.waitFor("return location.pathname === '/login' && !!document.getElementById('loginServerBaseURI')", 30_000);
  } catch (err) {
    throw new Error(`${(err as Error).message}\ndriver output:\n${driver.log()}`);
  } finally {
    await session?.close().catch(() => {});
    await driver.stop();
    // WebKit's helper processes may still be writing caches for a moment.
    await new Promise((r) => setTimeout(r, 2000));
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 500 });
  }
});
