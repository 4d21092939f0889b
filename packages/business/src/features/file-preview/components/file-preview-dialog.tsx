import { Dialog } from "@base-ui/react/dialog";
import { useQuery } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { previewSourceFor, type PreviewSource } from "../model/preview-source";
import { targetLabel, targetLoadable, type PreviewTarget } from "../model/preview-target";
import { DownloadButton } from "./download-button";
import { FilePreviewSurface } from "./file-preview-surface";
import { PreviewFailure, PreviewLoading } from "./preview-states";
import { useViewMode } from "./use-view-mode";
import { ViewModeSwitch } from "./view-mode-switch";

export interface FilePreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  target: PreviewTarget | null;
  /**
   * Where the target's record and bytes come from, for targets whose calls live in another feature
   * (skill resources: the skills feature passes its own readers). Defaults to the target's own calls.
   */
  source?: PreviewSource;
}

function DialogBody({ target, given }: { target: PreviewTarget; given?: PreviewSource }) {
  const { t } = useTranslation();
  const source = useMemo(() => given ?? previewSourceFor(target), [target, given]);
  const loadable = targetLoadable(target);
  const preview = useQuery({
    queryKey: source.recordKey,
    queryFn: source.readPreview,
    enabled: loadable,
    staleTime: 30_000,
  });
  const { kind, mode, setMode } = useViewMode(preview.data);

  let body: React.ReactNode;
  if (!loadable) {
    body = (
      <PreviewFailure
        title={t("filePreview.dialog.waitingFileSelectionDescription")}
        description={t("filePreview.dialog.fileViewTextDescription")}
      />
    );
  } else if (preview.isPending) {
    body = <PreviewLoading label={t("filePreview.surface.loadingFileContent")} />;
  } else if (preview.isError) {
    body = (
      <PreviewFailure
        title={t("filePreview.surface.unableLoadFileTitle")}
        description={pageErrorText(preview.error, t("filePreview.dialog.filePreviewFailedLoadDescription"))}
      />
    );
  } else {
    body = (
      <FilePreviewSurface
        preview={preview.data}
        mode={mode}
        readBytes={source.readBytes}
        bytesKey={source.bytesKey}
        workspace={source.workspace}
      />
    );
  }

  return (
    <>
      <header className="flex items-center gap-3 border-b border-zinc-200 px-5 py-3 dark:border-zinc-800">
        <div className="min-w-0 flex-1">
          <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
            {t("filePreview.dialog.filePreview")}
          </Dialog.Title>
          <Dialog.Description
            className="truncate text-xs text-zinc-500 dark:text-zinc-400"
            data-testid="file-preview-label"
          >
            {targetLabel(target, t)}
          </Dialog.Description>
        </div>
        {kind ? <ViewModeSwitch kind={kind} mode={mode} onChange={setMode} /> : null}
        <DownloadButton readBytes={source.readBytes} disabled={!loadable} />
        <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={t("common.close")} />}>
          <X aria-hidden />
        </Dialog.Close>
      </header>
      <div className="min-h-0 flex-1 overflow-auto">{body}</div>
    </>
  );
}

/** A file in a nearly full-screen dialog with the preview/source switch and a download button. */
export function FilePreviewDialog({ open, onOpenChange, target, source }: FilePreviewDialogProps) {
  if (!open || !target) return null;
  return (
    <Dialog.Root open onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="file-preview-dialog"
          className="fixed top-4 left-1/2 z-50 flex h-[calc(100vh-2rem)] w-[min(92vw,1960px)] -translate-x-1/2 flex-col overflow-hidden rounded-xl border border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <DialogBody target={target} given={source} />
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
