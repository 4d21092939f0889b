import { afterEach, describe, expect, it, vi } from "vitest";
import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { visibilityGatedPolling } from "./polling";

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  document.dispatchEvent(new Event("visibilitychange"));
}

afterEach(() => {
  setVisibility("visible");
  vi.useRealTimers();
});

describe("visibility-gated polling", () => {
  it("pauses while hidden and resumes on the first cycle after the page is visible", async () => {
    vi.useFakeTimers();
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0, staleTime: 60_000 } } });
    const queryFn = vi.fn(async () => "data");
    const observer = new QueryObserver(client, { queryKey: ["poll"], queryFn, ...visibilityGatedPolling(1000) });
    const unsubscribe = observer.subscribe(() => undefined);
    await vi.advanceTimersByTimeAsync(10);
    expect(queryFn).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(2000);
    expect(queryFn).toHaveBeenCalledTimes(3);

    setVisibility("hidden");
    await vi.advanceTimersByTimeAsync(5000);
    expect(queryFn).toHaveBeenCalledTimes(3);

    setVisibility("visible");
    await vi.advanceTimersByTimeAsync(1000);
    expect(queryFn).toHaveBeenCalledTimes(4);
    unsubscribe();
  });

  it("stops when the page's condition no longer holds", async () => {
    vi.useFakeTimers();
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    let status = "running";
    const queryFn = vi.fn(async () => status);
    const observer = new QueryObserver(client, {
      queryKey: ["task"],
      queryFn,
      ...visibilityGatedPolling<string>(500, (data) => data !== "done"),
    });
    const unsubscribe = observer.subscribe(() => undefined);
    await vi.advanceTimersByTimeAsync(10);
    status = "done";
    await vi.advanceTimersByTimeAsync(500);
    await vi.advanceTimersByTimeAsync(3000);
    expect(queryFn).toHaveBeenCalledTimes(2);
    unsubscribe();
  });
});
