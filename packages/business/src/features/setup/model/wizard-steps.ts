// Which wizard step is done, which one is current, and how each card shows. Every input comes from
// the server's replies (and whether this page is signed in); nothing here is stored.
import type { SetupState } from "../api/setup-state";

export const SETUP_STEPS = ["rootDir", "admin", "model", "runtime", "components", "finish"] as const;
export type SetupStep = (typeof SETUP_STEPS)[number];
export type StepCardState = "completed" | "current" | "pending";

export const STEP_TITLE_KEYS: Record<SetupStep, string> = {
  rootDir: "setup.rootDirTitle",
  admin: "setup.adminTitle",
  model: "setup.modelTitle",
  runtime: "setup.runtimeTitle",
  components: "setup.componentsTitle",
  finish: "setup.finishTitle",
};

export interface WizardInputs {
  setup: SetupState | undefined;
  signedIn: boolean;
  /** number of saved model profiles, undefined while unknown */
  modelCount: number | undefined;
  /** the runtime components reply's `ready`, undefined while unknown */
  componentsReady: boolean | undefined;
}

export type StepConditions = Record<SetupStep, boolean>;

export function stepConditions({ setup, signedIn, modelCount, componentsReady }: WizardInputs): StepConditions {
  const adminRequired = setup ? setup.admin_required : true;
  return {
    rootDir: Boolean(setup?.root_dir_configured && !setup.root_dir_restart_required),
    admin: !adminRequired && signedIn,
    model: (modelCount ?? 0) > 0,
    runtime: Boolean(setup?.runtime_assets.ready),
    components: componentsReady === true,
    finish: false,
  };
}

/** The model list and the components are read only once the directory and the administrator are done. */
export function administratorReady(conditions: StepConditions): boolean {
  return conditions.rootDir && conditions.admin;
}

/** The first of the first five steps that is not done, else the finish. */
export function currentStep(conditions: StepConditions): SetupStep {
  return SETUP_STEPS.slice(0, 5).find((step) => !conditions[step]) ?? "finish";
}

export function cardState(step: SetupStep, conditions: StepConditions, current: SetupStep): StepCardState {
  if (step !== "finish" && conditions[step]) return "completed";
  return step === current ? "current" : "pending";
}

/** Where the page goes before it shows: a finished setup or an anonymous visit to a set-up server leaves. */
export function setupEntryRedirect(
  setup: Pick<SetupState, "completed" | "admin_required">,
  signedIn: boolean,
): string | null {
  if (setup.completed) return signedIn ? "/app" : "/login";
  if (!setup.admin_required && !signedIn) return "/login";
  return null;
}

const STAGE_KEYS: Record<string, string> = {
  catalog: "setup.runtimeStageCatalog",
  resolving: "setup.runtimeStageResolving",
  release: "setup.runtimeStageRelease",
  download: "setup.runtimeStageDownload",
  verify: "setup.runtimeStageVerify",
  extract: "setup.runtimeStageExtract",
  initialize: "setup.runtimeStageInitialize",
  activate: "setup.runtimeStageActivate",
  refresh: "setup.runtimeStageRefresh",
};

export function runtimeStageKey(stage: string): string {
  return Object.hasOwn(STAGE_KEYS, stage) ? STAGE_KEYS[stage] : "setup.runtimeStagePreparing";
}
