// Login: the server address and the sign-in (password, directory, single sign-on).
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";

export const loginFeature: FeatureManifest = {
  name: "login",
  routes: [{ id: "routes/login", path: "login", mount: "root", load: () => import("./routes/login-route") }],
};
