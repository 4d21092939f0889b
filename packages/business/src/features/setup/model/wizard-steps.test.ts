// @vitest-environment node
import { describe, expect, it } from "vitest";
import { setupStateSchema, type SetupState } from "../api/setup-state";
import {
  cardState,
  currentStep,
  runtimeStageKey,
  SETUP_STEPS,
  setupEntryRedirect,
  stepConditions,
  type WizardInputs,
} from "./wizard-steps";

const state = (fields: Record<string, unknown> = {}): SetupState =>
  setupStateSchema.parse({ admin_required: true, ...fields });
const fresh = state();
const dirDone = state({ root_dir: "/srv/data", root_dir_configured: true });
const adminDone = state({ root_dir_configured: true, admin_required: false });
const runtimeDone = state({ root_dir_configured: true, admin_required: false, runtime_assets: { ready: true } });

describe("wizard steps", () => {
  const cases: [string, WizardInputs, string, Record<string, string>][] = [
    [
      "nothing read yet",
      { setup: undefined, signedIn: false, modelCount: undefined, componentsReady: undefined },
      "rootDir",
      {},
    ],
    [
      "fresh server",
      { setup: fresh, signedIn: false, modelCount: undefined, componentsReady: undefined },
      "rootDir",
      { admin: "pending" },
    ],
    [
      "directory saved but restart pending",
      {
        setup: state({ root_dir_configured: true, root_dir_restart_required: true }),
        signedIn: false,
        modelCount: undefined,
        componentsReady: undefined,
      },
      "rootDir",
      { rootDir: "current" },
    ],
    [
      "directory done",
      { setup: dirDone, signedIn: false, modelCount: undefined, componentsReady: undefined },
      "admin",
      { rootDir: "completed" },
    ],
    [
      "administrator exists but this page is not signed in",
      { setup: adminDone, signedIn: false, modelCount: 0, componentsReady: false },
      "admin",
      { admin: "current" },
    ],
    [
      "administrator signed in",
      { setup: adminDone, signedIn: true, modelCount: 0, componentsReady: false },
      "model",
      { admin: "completed" },
    ],
    // a later step's own condition shows it completed whatever the order
    [
      "runtime ready while the administrator is current",
      {
        setup: state({ root_dir_configured: true, runtime_assets: { ready: true } }),
        signedIn: false,
        modelCount: undefined,
        componentsReady: undefined,
      },
      "admin",
      { admin: "current", runtime: "completed", model: "pending" },
    ],
    [
      "model saved",
      { setup: adminDone, signedIn: true, modelCount: 1, componentsReady: false },
      "runtime",
      { model: "completed" },
    ],
    [
      "runtime ready",
      { setup: runtimeDone, signedIn: true, modelCount: 1, componentsReady: false },
      "components",
      { runtime: "completed" },
    ],
    [
      "all done",
      { setup: runtimeDone, signedIn: true, modelCount: 2, componentsReady: true },
      "finish",
      { components: "completed", finish: "current" },
    ],
  ];
  it.each(cases)("%s", (_name, inputs, current, cards) => {
    const conditions = stepConditions(inputs);
    expect(currentStep(conditions)).toBe(current);
    for (const [step, expected] of Object.entries(cards))
      expect(cardState(step as (typeof SETUP_STEPS)[number], conditions, currentStep(conditions))).toBe(expected);
    // only one card is open, and the finish is never completed
    expect(SETUP_STEPS.filter((step) => cardState(step, conditions, currentStep(conditions)) === "current")).toEqual([
      current,
    ]);
    expect(cardState("finish", conditions, currentStep(conditions))).not.toBe("completed");
  });

  it.each([
    [{ completed: true, admin_required: false }, true, "/app"],
    [{ completed: true, admin_required: false }, false, "/login"],
    [{ completed: false, admin_required: false }, false, "/login"],
    [{ completed: false, admin_required: false }, true, null],
    [{ completed: false, admin_required: true }, false, null],
  ])("entry %j signed in %s goes to %s", (setup, signedIn, target) => {
    expect(setupEntryRedirect(setup, signedIn)).toBe(target);
  });

  it.each([
    ["download", "setup.runtimeStageDownload"],
    ["refresh", "setup.runtimeStageRefresh"],
    ["", "setup.runtimeStagePreparing"],
    ["toString", "setup.runtimeStagePreparing"],
    ["unknown-stage", "setup.runtimeStagePreparing"],
  ])("stage %s reads %s", (stage, key) => expect(runtimeStageKey(stage)).toBe(key));

  it("reads a setup reply with absent and null fields as the defaults", () => {
    const parsed = setupStateSchema.parse({ completed: null, runtime_assets: { progress: "42", stage: null } });
    expect(parsed).toMatchObject({
      completed: false,
      admin_required: false,
      root_dir: "",
      setup_version: 1,
      runtime_assets: { progress: 42, stage: "", ready: false },
    });
    expect(setupStateSchema.parse({}).runtime_assets.installing).toBe(false);
  });
});
