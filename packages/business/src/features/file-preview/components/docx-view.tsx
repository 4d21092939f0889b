import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { checkArchive } from "../model/archive-limits";
import { PreviewFailure, PreviewLoading } from "./preview-states";

const RENDER_OPTIONS = {
  className: "orvane-docx",
  inWrapper: true,
  ignoreWidth: false,
  ignoreHeight: false,
  ignoreFonts: false,
  breakPages: true,
  ignoreLastRenderedPageBreak: false,
  experimental: false,
  trimXmlDeclaration: true,
  useBase64URL: true,
  renderChanges: false,
  renderHeaders: true,
  renderFooters: true,
  renderFootnotes: true,
  renderEndnotes: true,
  renderComments: false,
  renderAltChunks: false,
  debug: false,
};

type RenderState = { status: "rendering" } | { status: "done" } | { status: "failed"; message: string };

/**
 * A Word document rendered by docx-preview into a detached container whose nodes then replace the
 * view's content. A newer file abandons a rendering still under way.
 */
export function DocxView({ bytes }: { bytes: Blob }) {
  const { t } = useTranslation();
  const target = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<RenderState>({ status: "rendering" });

  useEffect(() => {
    let current = true;
    setState({ status: "rendering" });
    (async () => {
      const [{ default: JSZip }, docx] = await Promise.all([import("jszip"), import("docx-preview")]);
      const zip = await JSZip.loadAsync(bytes);
      const check = checkArchive(zip);
      if (!check.ok) throw new Error(t("filePreview.surface.archiveTooLarge"));
      const detached = document.createElement("div");
      const styles = document.createElement("div");
      await docx.renderAsync(bytes, detached, styles, RENDER_OPTIONS);
      if (!current || !target.current) return;
      target.current.replaceChildren(...styles.childNodes, ...detached.childNodes);
      setState({ status: "done" });
    })().catch((error: unknown) => {
      if (current) setState({ status: "failed", message: pageErrorText(error) });
    });
    return () => {
      current = false;
    };
  }, [bytes, t]);

  return (
    <div className="relative h-full min-h-60">
      <div ref={target} data-testid="file-preview-docx" className="h-full overflow-auto bg-zinc-100 dark:bg-zinc-900" />
      {state.status === "rendering" ? (
        <div className="absolute inset-0 bg-white/70 dark:bg-zinc-950/70">
          <PreviewLoading label={t("filePreview.surface.loadingFileContent")} />
        </div>
      ) : null}
      {state.status === "failed" ? (
        <div className="absolute inset-0 bg-white dark:bg-zinc-950">
          <PreviewFailure title={t("filePreview.surface.unableLoadFileTitle")} description={state.message} />
        </div>
      ) : null}
    </div>
  );
}
