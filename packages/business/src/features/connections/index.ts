// Connections: the user's connector channels (list, open from the catalogue, logout, delete, detail
// drawer) and the authentication dialog that binds an account by QR code or by a form.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export type { ConnectorChannel, UserConnectorId } from "./api/connection-records";

export const connectionsFeature: FeatureManifest = {
  name: "connections",
  routes: [
    { id: "app.connections", path: "connections", mount: "app", load: () => import("./routes/connections-page") },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
