// Account management (/app/account-management): profile, password, appearance and interaction
// preferences, personal e-mail accounts.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export const accountsFeature: FeatureManifest = {
  name: "accounts",
  routes: [
    {
      id: "app.account-management",
      path: "account-management",
      mount: "app",
      load: () => import("./routes/account-management"),
    },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
