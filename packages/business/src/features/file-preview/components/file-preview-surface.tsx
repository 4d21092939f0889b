import { useQuery } from "@tanstack/react-query";
import { lazy, Suspense } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { decideDisplayKind, viewerFacts, type DisplayKind, type ViewMode } from "../model/display-kind";
import type { FileBytes, FilePreviewRecord } from "../model/preview-record";
import type { WorkspaceReaders } from "../model/preview-source";
import { ImageView, PdfView } from "./bytes-views";
import { DocxView } from "./docx-view";
import { InlineHtmlView, PublishedHtmlView } from "./html-view";
import { PreviewFailure, PreviewLoading, PreviewText } from "./preview-states";
import { InlineSheets, WorkbookView } from "./spreadsheet-view";

const MarkdownPane = lazy(() => import("./file-preview-markdown-pane"));

export interface FilePreviewSurfaceProps {
  preview: FilePreviewRecord;
  mode: ViewMode;
  readBytes: () => Promise<FileBytes>;
  bytesKey: readonly string[];
  /** Workspace files only: the live HTML page and the spreadsheet readers. */
  workspace?: WorkspaceReaders;
}

const NEEDS_BYTES: ReadonlySet<DisplayKind> = new Set(["image", "pdf", "docx"]);

function BytesView({
  kind,
  preview,
  readBytes,
  bytesKey,
}: { kind: DisplayKind } & Omit<FilePreviewSurfaceProps, "mode">) {
  const { t } = useTranslation();
  const bytes = useQuery({ queryKey: bytesKey, queryFn: readBytes, staleTime: 30_000 });
  if (bytes.isPending) return <PreviewLoading label={t("filePreview.surface.loadingFileContent")} />;
  if (bytes.isError) {
    return (
      <PreviewFailure
        title={t("filePreview.surface.unableLoadFileTitle")}
        description={pageErrorText(bytes.error, t("filePreview.dialog.filePreviewFailedLoadDescription"))}
      />
    );
  }
  if (kind === "image") return <ImageView bytes={bytes.data.bytes} preview={preview} />;
  if (kind === "pdf") return <PdfView bytes={bytes.data.bytes} preview={preview} />;
  return <DocxView bytes={bytes.data.bytes} />;
}

/** One file, shown the way its kind allows: rendered, as source, or with the reason it cannot be. */
export function FilePreviewSurface(props: FilePreviewSurfaceProps) {
  const { t } = useTranslation();
  const { preview, mode, workspace } = props;
  const kind = decideDisplayKind(preview, viewerFacts());
  let body: React.ReactNode;
  if (NEEDS_BYTES.has(kind)) body = <BytesView kind={kind} {...props} />;
  else if (kind === "binary")
    body = (
      <PreviewFailure
        title={t("filePreview.surface.fileTypeDoesSupportInline")}
        description={preview.name || preview.path}
      />
    );
  else if (kind === "spreadsheet" && mode === "source")
    body = (
      <PreviewFailure
        title={t("filePreview.surface.fileBinarySourceModeCannot")}
        description={preview.name || preview.path}
      />
    );
  else if (kind === "spreadsheet") {
    if (preview.sheets.length > 0) body = <InlineSheets sheets={preview.sheets} />;
    else if (workspace) body = <WorkbookView readers={workspace} />;
    else
      body = (
        <PreviewFailure
          title={t("filePreview.surface.spreadsheetPreviewDescription")}
          description={t("filePreview.surface.spreadsheetEmptyDescription")}
        />
      );
  } else if (mode === "source" || kind === "text") body = <PreviewText text={preview.text} />;
  else if (kind === "markdown") {
    body = (
      <Suspense fallback={<PreviewLoading label={t("filePreview.surface.loadingFileContent")} />}>
        <MarkdownPane text={preview.text} />
      </Suspense>
    );
  } else if (workspace)
    body = <PublishedHtmlView preview={preview} path={workspace.path} publishHtml={workspace.publishHtml} />;
  else body = <InlineHtmlView preview={preview} />;
  return (
    <div
      data-slot="file-preview-surface"
      data-display-kind={kind}
      data-view-mode={mode}
      className="h-full min-h-0 overflow-auto"
    >
      {body}
    </div>
  );
}
