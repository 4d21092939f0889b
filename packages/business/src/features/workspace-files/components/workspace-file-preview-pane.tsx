import { useQuery } from "@tanstack/react-query";
import { FileSearch } from "lucide-react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { EmptyState } from "../../../ui/feedback";
import {
  DownloadButton,
  downloadWorkspaceFile,
  FilePreviewSurface,
  PreviewFailure,
  PreviewLoading,
  useViewMode,
  ViewModeSwitch,
  workspaceFilePreviewQuery,
  workspaceReaders,
} from "../../file-preview";
import { consoleQueryKeys } from "../../../query/console-query-keys";

/** The selected workspace file: header with name, path, mode switch and download, then its preview. */
export function WorkspaceFilePreviewPane({ path }: { path: string }) {
  const { t } = useTranslation();
  const preview = useQuery(workspaceFilePreviewQuery(path));
  const { kind, mode, setMode } = useViewMode(preview.data);
  const readers = useMemo(() => workspaceReaders(path), [path]);
  const readBytes = useMemo(() => () => downloadWorkspaceFile(path), [path]);

  if (!path) {
    return (
      <EmptyState
        className="h-full"
        icon={<FileSearch aria-hidden />}
        title={t("filePreview.dialog.waitingFileSelectionDescription")}
        description={t("filePreview.workspace.startSelectingFileLeftViewDescription")}
      />
    );
  }
  if (preview.isPending) return <PreviewLoading label={t("filePreview.surface.loadingFileContent")} />;
  if (preview.isError) {
    return (
      <PreviewFailure
        title={t("filePreview.surface.unableLoadFileTitle")}
        description={pageErrorText(preview.error, t("filePreview.dialog.filePreviewFailedLoadDescription"))}
      />
    );
  }
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="workspace-preview-pane">
      <header className="flex items-center gap-3 border-b border-zinc-200 px-4 py-2.5 dark:border-zinc-800">
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm font-semibold text-zinc-900 dark:text-zinc-50">
            {preview.data.name || path.split("/").pop()}
          </div>
          <div className="truncate text-xs text-zinc-500 dark:text-zinc-400">{preview.data.path || path}</div>
        </div>
        {kind ? <ViewModeSwitch kind={kind} mode={mode} onChange={setMode} /> : null}
        <DownloadButton readBytes={readBytes} />
      </header>
      <div className="min-h-0 flex-1">
        <FilePreviewSurface
          preview={preview.data}
          mode={mode}
          readBytes={readBytes}
          bytesKey={consoleQueryKeys.filePreviewBytes("workspace", path)}
          workspace={readers}
        />
      </div>
    </div>
  );
}
