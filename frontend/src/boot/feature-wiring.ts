// Hands the features' dictionaries to the i18n loader and their sign-out hooks
// to the auth reset stages. Runs once at start, from the root route module.
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";
import { featureDictionaryLoaders, featureSignOutHooks } from "@orvane/business/manifest/compose";
import { setFeatureDictionaries } from "@orvane/business/i18n/instance";
import { APP_FEATURES } from "../app-features";
import { registerAuthResetHook } from "./auth-reset-hooks";

let unwire: (() => void) | null = null;

/** Wires a feature list, replacing any list wired before. */
export function wireFeatures(features: readonly FeatureManifest[]): void {
  unwire?.();
  setFeatureDictionaries(featureDictionaryLoaders(features));
  const unregister = featureSignOutHooks(features).map((hook) =>
    registerAuthResetHook("reset-stores", (principalID) => hook(principalID)),
  );
  unwire = () => unregister.forEach((undo) => undo());
}

wireFeatures(APP_FEATURES);
