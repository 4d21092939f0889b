// Work that may wait until the page has nothing else to do (fetching code that is likely needed
// soon). Where the engine has no idle callback, a timeout stands in for it.

const FALLBACK_DELAY_MS = 1500;

/** Runs `task` once the page is idle; the returned function cancels it if it has not run yet. */
export function whenIdle(task: () => void): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const handle = window.requestIdleCallback(() => task());
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(task, FALLBACK_DELAY_MS);
  return () => window.clearTimeout(handle);
}
