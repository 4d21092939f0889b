// Token usage: the usage statistics page, the compact token formats and the usage charts.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { compactCount, compactTokens, cacheHitsReported } from "./model/token-formats";
export { tokenUsageQuery, getTokenUsage, type TokenUsageReport } from "./api/get-token-usage";

export const tokenUsageFeature: FeatureManifest = {
  name: "token-usage",
  routes: [{ id: "app._index", path: "", mount: "app", load: () => import("./routes/app._index") }],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
