// Real window: sign in, write to the main session, watch the streamed answer arrive, and find the
// conversation again after the page is opened anew. Needs a display (scripts/test-window.sh runs Xvfb).
import assert from "node:assert/strict";
import { test } from "node:test";
import { startDevServer } from "@orvane/console-devserver";
import { openClientWindow, signInOnLoginPage, typeInto } from "./client-window.ts";
import type { Session } from "./webdriver.ts";

const pressEnter = (session: Session, selector: string) =>
  session.execute(
    `document.querySelector(arguments[0]).dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));`,
    [selector],
  );

const COMPOSER = "[data-slot=composer] textarea";

test("converse with the agent in the real window", { timeout: 180_000 }, async () => {
  const server = await startDevServer({ listen: "127.0.0.1:0", log: () => {} });
  const window = await openClientWindow({ name: "session" }).catch(async (err) => {
    await server.close();
    throw err;
  });
  const { session } = window;
  try {
    await signInOnLoginPage(session, server.url);

    // The workspace opens the main session and writes it into the address.
    await session.waitFor(
      `return new URLSearchParams(location.search).has("sessionId") && !!document.querySelector(arguments[0])`,
      30_000,
      [COMPOSER],
    );
    await typeInto(session, COMPOSER, "hello from the real window");
    await pressEnter(session, COMPOSER);
    await session.waitFor(
      `return [...document.querySelectorAll("[data-slot=timeline-node]")].some((n) => n.textContent.includes("You said: hello from the real window"))`,
      30_000,
    );
    // The round ends: no node runs any more, the stop button has gone, and the answer is the stored one.
    await session.waitFor(
      `return !document.querySelector("[data-slot=timeline-node][data-running=true]") &&
        !document.querySelector("[data-slot=composer] button[aria-label='停止当前运行']")`,
      30_000,
    );
    const drawn = await session.evaluate<string[]>(
      `return [...document.querySelectorAll("[data-slot=timeline-node]")].map((n) => n.getAttribute("data-node-id"))`,
    );
    assert.equal(drawn.length, 2);
    assert.match(drawn[0], /^user:[0-9a-f]+$/);
    assert.match(drawn[1], /^assistant:[0-9a-f]+$/);
    await window.screenshot("session-conversation.png");

    // Opened anew, the page shows the same conversation from the server.
    await session.execute(`location.assign("/")`);
    await session.waitFor(
      `return [...document.querySelectorAll("[data-slot=timeline-node]")].map((n) => n.getAttribute("data-node-id")).join() === arguments[0]`,
      30_000,
      [drawn.join()],
    );
  } catch (err) {
    await window.keepFailure("session");
    throw err;
  } finally {
    await window.close();
    await server.close();
  }
});
