// Workspace files: the folder tree with upload, the preview pane and the resources page.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { WorkspaceBrowser, type WorkspaceBrowserProps } from "./components/workspace-browser";
export { WorkspaceFilePreviewPane } from "./components/workspace-file-preview-pane";
export { SessionFilesPanel } from "./components/session-files-panel";
export { listDirectory, directoryQuery, type WorkspaceEntry, type DirectoryListing } from "./api/list-directory";
export { uploadWorkspaceFile, useUploadWorkspaceFile, type UploadResult } from "./api/upload-workspace-file";
export { fileReferenceText } from "./model/workspace-entries";

export const workspaceFilesFeature: FeatureManifest = {
  name: "workspace-files",
  routes: [{ id: "app.resources", path: "resources", mount: "app", load: () => import("./routes/app.resources") }],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
