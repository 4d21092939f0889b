import { afterEach, describe, expect, it, vi } from "vitest";
import { whenIdle } from "./when-idle";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("whenIdle without an idle callback (WebKitGTK's default)", () => {
  it("runs the task later, not at once, and only once", () => {
    vi.stubGlobal("requestIdleCallback", undefined);
    vi.useFakeTimers();
    const task = vi.fn();
    whenIdle(task);
    expect(task).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("does not run a cancelled task", () => {
    vi.stubGlobal("requestIdleCallback", undefined);
    vi.useFakeTimers();
    const task = vi.fn();
    whenIdle(task)();
    vi.runAllTimers();
    expect(task).not.toHaveBeenCalled();
  });
});

describe("whenIdle with an idle callback", () => {
  it("runs the task from it and cancels through it", () => {
    const pending = new Map<number, () => void>();
    let next = 0;
    vi.stubGlobal("requestIdleCallback", (callback: () => void) => {
      pending.set(++next, callback);
      return next;
    });
    vi.stubGlobal("cancelIdleCallback", (handle: number) => pending.delete(handle));
    const kept = vi.fn();
    const cancelled = vi.fn();
    whenIdle(kept);
    whenIdle(cancelled)();
    expect(kept).not.toHaveBeenCalled();
    for (const callback of pending.values()) callback();
    expect(kept).toHaveBeenCalledTimes(1);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
