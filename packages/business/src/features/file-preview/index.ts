// File preview: the one surface that shows a file by its kind, and the dialog around it.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { FilePreviewDialog, type FilePreviewDialogProps } from "./components/file-preview-dialog";
export { FilePreviewSurface, type FilePreviewSurfaceProps } from "./components/file-preview-surface";
export { ViewModeSwitch } from "./components/view-mode-switch";
export { DownloadButton } from "./components/download-button";
export { useViewMode } from "./components/use-view-mode";
export { PreviewFailure, PreviewLoading } from "./components/preview-states";
export {
  decideDisplayKind,
  initialViewMode,
  offersModeSwitch,
  viewerFacts,
  type DisplayKind,
  type ViewMode,
} from "./model/display-kind";
export {
  filePreviewRecordSchema,
  type FileBytes,
  type FilePreviewRecord,
  type PreviewKind,
} from "./model/preview-record";
export { targetLabel, targetLoadable, type PreviewTarget } from "./model/preview-target";
export { previewSourceFor, workspaceReaders, type PreviewSource, type WorkspaceReaders } from "./model/preview-source";
export {
  normalisePreviewPath,
  publicationForFile,
  explicitPublication,
  publishedPageURL,
  type PreviewPublication,
} from "./model/preview-path";
export { workspaceFilePreviewQuery, previewWorkspaceFile, PREVIEW_MAX_BYTES } from "./api/preview-workspace-file";
export { downloadWorkspaceFile } from "./api/download-workspace-file";
export { downloadStoredFile } from "./api/download-stored-file";
export { publishPreview, publishedPageFor } from "./api/publish-preview";

export const filePreviewFeature: FeatureManifest = {
  name: "file-preview",
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
