// The features this console is made of. Adding a feature is one line here.
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";
import { settingsRedirectsFeature } from "@orvane/business/features/settings-redirects";
import { loginFeature } from "./features/login";

export const APP_FEATURES: readonly FeatureManifest[] = [
  loginFeature,
  settingsRedirectsFeature,
];
