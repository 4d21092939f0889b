// Old settings addresses kept working: each moves on to the page that now holds it.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export const settingsRedirectsFeature: FeatureManifest = {
  name: "settings-redirects",
  redirects: [
    { mount: "app", from: "personal-config", to: "/app/account-management" },
    { mount: "app", from: "preferences", to: "/app/account-management#preferences" },
    { mount: "app", from: "theme", to: "/app/account-management#preferences" },
    { mount: "app", from: "email-config", to: "/app/account-management#email" },
  ],
};
