import { describe, expect, it } from "vitest";
import { statusKey, tokenText } from "./card-text";

describe("card footer", () => {
  it.each([
    ["running", "", "agentFlow.statusRunning"],
    ["waiting_pending", "", "agentFlow.statusWaiting"],
    ["created", "done", "agentFlow.statusNotRun"],
    ["idle", "error", "agentFlow.lastRoundError"],
    ["idle", "", "agentFlow.statusIdle"],
    ["", "interrupted", "agentFlow.lastRoundInterrupted"],
    ["something-new", "", "agentFlow.statusNotRun"],
  ])("status %j after %j", (status, lastRound, key) => {
    expect(statusKey(status, lastRound)).toBe(key);
  });

  it.each([
    [0, "0 token"],
    [-5, "0 token"],
    [Number.NaN, "0 token"],
    [999, "999 token"],
    [1000, "1.0k token"],
    [12345, "12.3k token"],
  ])("%d tokens read %j", (tokens, text) => {
    expect(tokenText(tokens)).toBe(text);
  });
});
