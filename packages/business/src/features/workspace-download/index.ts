// Shared workspace download links and the page that opens them.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export {
  buildWorkspaceDownloadLink,
  parseWorkspaceDownloadLink,
  workspaceDownloadDocumentLink,
  handedOnDownload,
} from "./model/workspace-download-link";
export { WorkspaceDownloadLinks } from "./components/workspace-download-links";

export const workspaceDownloadFeature: FeatureManifest = {
  name: "workspace-download",
  routes: [
    {
      id: "download.workspace",
      path: "download/workspace",
      mount: "root",
      load: () => import("./routes/download.workspace"),
    },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
