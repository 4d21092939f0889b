// Preferences: the signed-in user's interaction preferences kept on the server.
import type { FeatureManifest } from "../../manifest/feature-manifest";
export {
  fetchUserPreference,
  saveUserPreference,
  userPreferenceSchema,
  type UserPreference,
} from "./api/user-preference";
export { readUserPreference, startUserPreferenceRead } from "./api/first-read";

export { DefaultInteractionCard } from "./components/default-interaction-card";

export const preferencesFeature: FeatureManifest = {
  name: "preferences",
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
