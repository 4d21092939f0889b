// The first-run setup wizard (/setup): data directory, administrator, first model, runtime assets,
// runtime components, finish.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { setupEntryRedirect } from "./model/wizard-steps";
export { fetchSetupState, type SetupState } from "./api/setup-state";

export const setupFeature: FeatureManifest = {
  name: "setup",
  routes: [{ id: "setup", path: "setup", mount: "root", load: () => import("./routes/setup") }],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
