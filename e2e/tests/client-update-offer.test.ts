// Releases published through the dev server's control interface are what the host's update check
// reads (the dev server runs at the build's release download base for this).
import assert from "node:assert/strict";
import { after } from "node:test";
import { benchTest, closeBrowser } from "../fixtures/bench.ts";

after(closeBrowser);

benchTest(
  "publishing and withdrawing a release changes what the host offers",
  async ({ page, consoleURL, control }) => {
    await page.goto(consoleURL + "/");
    const info = () => page.evaluate(() => (window as any).orvaneHost.App.GetClientUpdateInfo());

    await control("releases/publish", { version: "9.0.0" });
    const offered = await info();
    assert.equal(offered.latest_version, "9.0.0");
    assert.equal(offered.update_available, true);

    await control("releases/withdraw", {});
    const after = await info();
    assert.equal(after.update_available, false);
    assert.equal(after.latest_version, after.current_version);
  },
  { onReleasePort: true },
);
