import { useLayoutEffect } from "react";
import { useNavigation, useSearchParams } from "react-router";

/**
 * Writes the chosen session into the address (`sessionId`), so a reload keeps it. The write waits
 * while a navigation is under way: it is resolved against the address being left, and would replace
 * the navigation (the frame's way to a settings page or to the setup page) with that old address.
 * It runs as part of the commit, so the navigation state it checks is the one just rendered; a
 * passive effect could run after a navigation had started.
 */
export function useSelectionInAddress(sessionId: string, write: boolean): void {
  const [, setSearchParams] = useSearchParams();
  const idle = useNavigation().state === "idle";
  useLayoutEffect(() => {
    if (!write || !idle) return;
    setSearchParams(
      (params) => {
        const next = new URLSearchParams(params);
        next.set("sessionId", sessionId);
        return next;
      },
      { replace: true },
    );
  }, [write, idle, sessionId, setSearchParams]);
}
