import { describe, expect, it } from "vitest";
import {
  applyPollError,
  beginStart,
  applyRefreshError,
  applyRefreshResult,
  applyStartResult,
  applyStatusResult,
  canRefreshQr,
  classifyPollError,
  effectiveChannelId,
  initialAuthState,
  messageLine,
  nextPollDelay,
  shownStatus,
  type AuthState,
} from "./auth-state";
import { result } from "./fixtures";

const polling = (over: Partial<AuthState> = {}): AuthState => ({
  ...initialAuthState(),
  startResult: result({ status: "pending" }),
  ...over,
});

describe("poll timing", () => {
  it.each([
    ["the server's interval", 1000, undefined, null, 1000],
    ["never under 300 ms", 100, undefined, null, 300],
    ["2000 ms when the server says 0", 0, undefined, null, 2000],
    ["the latest status result's interval", 1000, result({ poll_interval_millis: 700 }), null, 700],
    ["a time-out retries within 500 ms", 100, undefined, "auth.status: deadline exceeded", 500],
    ["a time-out retries within 2000 ms", 9000, undefined, "auth.status 超时", 2000],
    ["no poll after an ended code", 1000, result({ status: "expired" }), null, false],
    ["no poll after success", 1000, result({ status: "authenticated" }), null, false],
    ["no poll after another error", 1000, undefined, "server failure", false],
  ] as const)("%s", (_name, startInterval, last, error, delay) => {
    const state = polling({ startResult: result({ poll_interval_millis: startInterval }) });
    expect(nextPollDelay(state, last, error)).toBe(delay);
  });

  it("does not poll without a session id, once done, or while a new start is on its way", () => {
    expect(nextPollDelay(beginStart(polling()), undefined, null)).toBe(false);
    expect(nextPollDelay(polling({ startResult: result({ auth_session_id: "" }) }), undefined, null)).toBe(false);
    expect(nextPollDelay(polling({ done: true }), undefined, null)).toBe(false);
  });

  it.each([
    ["auth.status: context deadline exceeded", "timeout"],
    ["AUTH.STATUS request TIMEOUT", "timeout"],
    ["auth.status 请求超时", "timeout"],
    ["timeout without the call's name", "other"],
    ["auth_session_not_found: gone", "lost"],
    ["Auth session not found", "lost"],
    ["Operation failed", "other"],
  ] as const)("%j is a %s", (message, kind) => {
    expect(classifyPollError(message)).toBe(kind);
  });
});

describe("transitions", () => {
  it.each([
    ["qr", "pending", "", { done: false }, "none"],
    ["qr", "authenticated", "", {}, "complete"],
    ["qr", "expired", "", { done: true }, "toast"],
    ["qr", "qr_refresh_required", "", { done: true }, "none"],
    ["form", "failed", "Bad password", { done: true, startError: { raw: "Bad password" } }, "none"],
    ["form", "expired", "", { done: true, startError: { key: "connections.authFailed" } }, "none"],
  ] as const)("a %s start answering %s", (kind, status, message, expected, effect) => {
    const step = applyStartResult(initialAuthState(), result({ status, message }), kind);
    expect(step.state).toMatchObject(expected);
    expect(step.effect.type).toBe(effect);
    expect(step.state.round).toBe(1);
  });

  it("a QR failure toasts the server's message, else the generic text", () => {
    expect(applyStartResult(initialAuthState(), result({ status: "failed", message: "Refused" }), "qr").effect).toEqual(
      {
        type: "toast",
        text: { raw: "Refused" },
      },
    );
    expect(applyStatusResult(polling(), result({ status: "failed" }), "qr").effect).toEqual({
      type: "toast",
      text: { key: "connections.authFailed" },
    });
  });

  it("a status result clears the start error, the transient message and the retry count", () => {
    const before = polling({ retries: 3, transient: { key: "connections.authStatusRetrying" } });
    const step = applyStatusResult(before, result({ status: "scanned" }), "qr");
    expect(step.state).toMatchObject({ retries: 0, transient: null, startError: null, done: false });
    expect(shownStatus(step.state)).toBe("scanned");
  });

  it.each([
    [
      "a time-out counts a retry and keeps polling",
      "qr",
      "timeout",
      { retries: 1, transient: { key: "connections.authStatusRetrying" }, done: false },
      "none",
    ],
    [
      "a lost session restarts a QR flow",
      "qr",
      "lost",
      { startResult: null, statusResult: null, transient: { key: "connections.authSessionRestarting" } },
      "restart",
    ],
    [
      "a lost session ends a form flow",
      "form",
      "lost",
      { startResult: null, done: true, startError: { key: "connections.authSessionExpired" } },
      "none",
    ],
    ["another error ends the flow with its text", "qr", "other", { done: true, startError: { raw: "boom" } }, "none"],
  ] as const)("%s", (_name, kind, error, expected, effect) => {
    const step = applyPollError(polling(), kind, error, "boom", "ch-target");
    expect(step.state).toMatchObject(expected);
    expect(step.effect.type).toBe(effect);
  });

  it("restarts on the channel the server last named", () => {
    const state = polling({ statusResult: result({ connector_channel_id: " ch-new " }) });
    expect(effectiveChannelId(state, "ch-target")).toBe("ch-new");
    expect(applyPollError(state, "qr", "lost", "", "ch-target").effect).toEqual({
      type: "restart",
      channelId: "ch-new",
    });
    expect(effectiveChannelId(initialAuthState(), "ch-target")).toBe("ch-target");
  });

  it.each([
    ["pending resumes polling in a new round", "pending", { done: false, round: 1 }, "none"],
    ["qr_refresh_required stays ended", "qr_refresh_required", { done: true }, "none"],
    ["authenticated completes", "authenticated", {}, "complete"],
    ["expired starts again", "expired", { done: true }, "restart"],
  ] as const)("a refresh answering %s", (_name, status, expected, effect) => {
    const step = applyRefreshResult(polling({ done: true }), result({ status }), "ch-target");
    expect(step.state).toMatchObject(expected);
    expect(step.effect.type).toBe(effect);
  });

  it("a failed refresh retries on time-out, restarts a lost session and toasts anything else", () => {
    expect(applyRefreshError(polling(), "timeout", "", "ch").state.transient).toEqual({
      key: "connections.authStatusRetrying",
    });
    expect(applyRefreshError(polling(), "lost", "", "ch").effect).toEqual({ type: "restart", channelId: "ch-1" });
    expect(applyRefreshError(polling(), "other", "denied", "ch").effect).toEqual({
      type: "toast",
      text: { raw: "denied" },
    });
  });
});

describe("what the dialog shows", () => {
  it.each([
    ["the start error first", { startError: { raw: "E" }, formError: { raw: "F" } }, "qr", { raw: "E" }],
    ["then the form error", { formError: { raw: "F" }, transient: { raw: "T" } }, "form", { raw: "F" }],
    [
      "then the transient message",
      { transient: { raw: "T" }, statusResult: result({ message: "S" }) },
      "qr",
      { raw: "T" },
    ],
    [
      "then the status message",
      { statusResult: result({ message: "S" }), startResult: result({ message: "R" }) },
      "qr",
      { raw: "S" },
    ],
    ["then the start message", { startResult: result({ message: "R" }) }, "qr", { raw: "R" }],
    ["else waiting (form)", {}, "form", { key: "connections.authFormWaiting" }],
    ["else waiting (QR)", {}, "qr", { key: "connections.authWaiting" }],
  ] as const)("message: %s", (_name, over, kind, line) => {
    expect(messageLine({ ...initialAuthState(), ...over }, kind)).toEqual(line);
  });

  it.each([
    ["an expired code", { statusResult: result({ status: "expired" }) }, true],
    ["a code that needs a refresh", { statusResult: result({ status: "qr_refresh_required" }) }, true],
    ["a pending code", { statusResult: result({ status: "pending" }) }, false],
    [
      "an ended code after a start error",
      { statusResult: result({ status: "expired" }), startError: { raw: "x" } },
      false,
    ],
    ["no session", { startResult: result({ auth_session_id: "", status: "expired" }) }, false],
  ] as const)("refresh offered for %s: %s", (_name, over, offered) => {
    expect(canRefreshQr(polling(over))).toBe(offered);
  });
});
