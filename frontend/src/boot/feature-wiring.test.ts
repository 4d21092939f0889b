import { afterEach, expect, it, vi } from "vitest";
import { APP_FEATURES } from "../app-features";
import { runAuthResetStage } from "./auth-reset-hooks";
import { wireFeatures } from "./feature-wiring";

afterEach(() => wireFeatures(APP_FEATURES));

it("a feature's sign-out hooks run with the store reset stage, once, and only for the wired list", () => {
  const first = vi.fn();
  const second = vi.fn();
  wireFeatures([{ name: "a", onSignOut: [first] }]);
  wireFeatures([{ name: "b", onSignOut: [second] }]);
  runAuthResetStage("stop-channel", "u1");
  expect(second).not.toHaveBeenCalled();
  runAuthResetStage("reset-stores", "u1");
  expect(first).not.toHaveBeenCalled();
  expect(second).toHaveBeenCalledTimes(1);
});
