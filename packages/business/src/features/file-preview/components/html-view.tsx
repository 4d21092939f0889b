import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import type { FilePreviewRecord } from "../model/preview-record";
import { PreviewFailure, PreviewLoading } from "./preview-states";

const frameClass = "block h-full min-h-[60vh] w-full border-0 bg-white";

function frameTitle(preview: FilePreviewRecord): string {
  return preview.name || preview.path || "HTML preview";
}

/**
 * A workspace HTML file, published and shown from its own address. The frame may run the page's
 * scripts but never shares the console's origin, so the page cannot reach its storage or the host.
 */
export function PublishedHtmlView({
  preview,
  path,
  publishHtml,
}: {
  preview: FilePreviewRecord;
  path: string;
  publishHtml: () => Promise<string>;
}) {
  const { t } = useTranslation();
  const page = useQuery({
    queryKey: consoleQueryKeys.workspacePublication(path),
    queryFn: publishHtml,
    staleTime: 30_000,
  });
  if (page.isPending) return <PreviewLoading label={t("filePreview.surface.preparingHtmlPreview")} />;
  if (page.isError) {
    return (
      <PreviewFailure
        title={t("filePreview.surface.unableLoadHtmlPreviewTitle")}
        description={pageErrorText(page.error, t("filePreview.surface.htmlPreviewPublishFailedDescription"))}
      />
    );
  }
  return (
    <iframe
      data-testid="file-preview-html"
      title={frameTitle(preview)}
      src={page.data}
      sandbox="allow-scripts"
      className={frameClass}
    />
  );
}

/** HTML without a published address: its text as the frame's document, with no permissions at all. */
export function InlineHtmlView({ preview }: { preview: FilePreviewRecord }) {
  return (
    <iframe
      data-testid="file-preview-html"
      title={frameTitle(preview)}
      srcDoc={preview.text}
      sandbox=""
      className={frameClass}
    />
  );
}
