// Triggers: the user's timer and external triggers (list, editor, toggle, fire now, delete).
import type { FeatureManifest } from "../../manifest/feature-manifest";

export type { Trigger, TriggerId } from "./api/trigger-records";

export const triggersFeature: FeatureManifest = {
  name: "triggers",
  routes: [{ id: "app.triggers", path: "triggers", mount: "app", load: () => import("./routes/triggers-page") }],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
