import { useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { FolderX, LoaderCircle, RefreshCw, Upload } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { EmptyState } from "../../../ui/feedback";
import { directoryQuery, type WorkspaceEntry } from "../api/list-directory";
import { useUploadWorkspaceFile } from "../api/upload-workspace-file";
import { browserTitle, entryUnavailable, visibleRows, type FolderState } from "../model/workspace-entries";
import { WorkspaceFilePreviewPane } from "./workspace-file-preview-pane";
import { ROW_HEIGHT, TreeRowView } from "./workspace-tree-row";

export interface WorkspaceBrowserProps {
  rootPath: string | null | undefined;
  includeHidden?: boolean;
  initialFilePath?: string;
  activation?: "single" | "double";
  display?: "page" | "sidebar";
  title?: string;
  headerAccessory?: ReactNode;
  allowUpload?: boolean;
  onOpenFile?: (entry: WorkspaceEntry) => void;
}

const OVERSCAN = 8;

function parentFolders(path: string, root: string): string[] {
  const segments = path.split("/");
  const out: string[] = [];
  for (let i = 1; i < segments.length; i++) {
    const folder = segments.slice(0, i).join("/");
    if (root === "." || folder.startsWith(`${root}/`)) out.push(folder);
  }
  return out;
}

function formatPercent(loaded: number, total: number): number {
  return total > 0 ? Math.min(100, Math.floor((loaded / total) * 100)) : 0;
}

/** The workspace as a lazily listed tree, with upload and (in page mode) the preview of the selected file. */
export function WorkspaceBrowser(props: WorkspaceBrowserProps) {
  const { t } = useTranslation();
  const { rootPath, includeHidden = false, activation = "single", display = "page", allowUpload = true } = props;
  const root = rootPath ?? "";
  const client = useQueryClient();
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(
    () => new Set(parentFolders(props.initialFilePath ?? "", root)),
  );
  const [selected, setSelected] = useState(props.initialFilePath ?? "");
  const [progress, setProgress] = useState<{ loaded: number; total: number } | null>(null);
  const [uploadError, setUploadError] = useState("");
  const upload = useUploadWorkspaceFile(includeHidden);
  const input = useRef<HTMLInputElement>(null);
  const uploading = useRef(false);

  const rootListing = useQuery({ ...directoryQuery(root, includeHidden), enabled: root !== "" });
  const openFolders = useMemo(() => [...expanded], [expanded]);
  const children = useQueries({ queries: openFolders.map((path) => directoryQuery(path, includeHidden)) });

  const folders = useMemo(() => {
    const map = new Map<string, FolderState>();
    if (rootListing.data) map.set(root, { listing: rootListing.data });
    openFolders.forEach((path, index) => {
      const result = children[index];
      if (result?.data) map.set(path, { listing: result.data });
      else if (result?.isError) map.set(path, { error: pageErrorText(result.error) });
    });
    return map;
  }, [rootListing.data, root, openFolders, children]);
  const rows = useMemo(() => visibleRows(root, folders, expanded), [root, folders, expanded]);

  const viewport = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [height, setHeight] = useState(600);
  useEffect(() => {
    const element = viewport.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setHeight(element.clientHeight || 600));
    observer.observe(element);
    return () => observer.disconnect();
  }, [rootListing.isSuccess]);
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((scrollTop + height) / ROW_HEIGHT) + OVERSCAN);

  const toggle = useCallback((path: string) => {
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(path)) next.delete(path);
      else next.add(path);
      return next;
    });
  }, []);

  const onActivate = useCallback(
    (entry: WorkspaceEntry, detail: number) => {
      if (entryUnavailable(entry)) return;
      if (entry.type === "directory") {
        if (detail <= 1) toggle(entry.path);
        return;
      }
      setSelected(entry.path);
      if (activation === "single") props.onOpenFile?.(entry);
    },
    [activation, props, toggle],
  );
  const onDoubleActivate = useCallback(
    (entry: WorkspaceEntry) => {
      if (entry.type === "file" && activation === "double" && !entryUnavailable(entry)) props.onOpenFile?.(entry);
    },
    [activation, props],
  );

  async function startUpload(file: File) {
    if (uploading.current) return;
    uploading.current = true;
    setUploadError("");
    setProgress({ loaded: 0, total: file.size });
    try {
      const result = await upload.mutateAsync({ file, onProgress: setProgress });
      setExpanded((current) => new Set([...current, "uploads"]));
      setSelected(result.path);
      await client.invalidateQueries({ queryKey: directoryQuery(root, includeHidden).queryKey });
    } catch (error) {
      setUploadError(pageErrorText(error, t("common.upload")));
    } finally {
      uploading.current = false;
      setProgress(null);
    }
  }

  if (!rootPath) {
    return (
      <EmptyState
        className="h-full"
        icon={<FolderX aria-hidden />}
        title={t("filePreview.workspace.sessionDirectoryPending")}
      />
    );
  }

  const refresh = () => {
    void client.invalidateQueries({ queryKey: ["console", "workspace-browser"] });
  };

  const header = (
    <div className="flex flex-col gap-1.5 border-b border-zinc-200 px-3 py-2 dark:border-zinc-800">
      <div className="flex items-center gap-1">
        <h2 className="min-w-0 flex-1 truncate text-xs font-semibold tracking-wide text-zinc-500 dark:text-zinc-400">
          {browserTitle(props.title, root, t("filePreview.workspace.rootName"))}
        </h2>
        {allowUpload && root === "." ? (
          <>
            <input
              ref={input}
              type="file"
              className="hidden"
              data-testid="workspace-upload-input"
              onChange={(event) => {
                const file = event.target.files?.[0];
                event.target.value = "";
                if (file) void startUpload(file);
              }}
            />
            <Button
              variant="ghost"
              size="icon"
              aria-label={t("common.upload")}
              title={t("common.upload")}
              disabled={progress !== null}
              onClick={() => input.current?.click()}
            >
              {progress ? <LoaderCircle aria-hidden className="animate-spin" /> : <Upload aria-hidden />}
            </Button>
          </>
        ) : null}
        {props.headerAccessory ?? (
          <Button
            variant="ghost"
            size="icon"
            aria-label={t("common.refresh")}
            title={t("common.refresh")}
            onClick={refresh}
          >
            <RefreshCw aria-hidden />
          </Button>
        )}
      </div>
      {progress ? (
        <div className="flex items-center gap-2" data-testid="workspace-upload-progress">
          <div
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={formatPercent(progress.loaded, progress.total)}
            className="h-1.5 flex-1 overflow-hidden rounded-full bg-zinc-200 dark:bg-zinc-800"
          >
            <div
              className="h-full bg-sky-600 transition-[width]"
              style={{ width: `${formatPercent(progress.loaded, progress.total)}%` }}
            />
          </div>
          <span className="text-xs text-zinc-500 tabular-nums">{formatPercent(progress.loaded, progress.total)}%</span>
        </div>
      ) : null}
      {uploadError ? (
        <p
          role="alert"
          className="text-xs break-words text-red-600 dark:text-red-400"
          data-testid="workspace-upload-error"
        >
          {uploadError}
        </p>
      ) : null}
    </div>
  );

  let body: ReactNode;
  if (rootListing.isPending) {
    body = (
      <div className="flex items-center gap-2 p-4 text-sm text-zinc-500">
        <LoaderCircle aria-hidden className="size-4 animate-spin" />
        {t("filePreview.workspace.loadingCatalog")}
      </div>
    );
  } else if (rootListing.isError) {
    body = (
      <EmptyState
        icon={<FolderX aria-hidden />}
        title={t("filePreview.workspace.unableReadDirectoryTitle")}
        description={pageErrorText(rootListing.error, t("filePreview.workspace.directoryReadFailedDescription"))}
      >
        <Button variant="outline" size="sm" onClick={() => void rootListing.refetch()}>
          <RefreshCw aria-hidden />
          {t("common.refresh")}
        </Button>
      </EmptyState>
    );
  } else {
    body = (
      <div
        ref={viewport}
        role="tree"
        className="min-h-0 flex-1 overflow-auto px-1 py-1"
        onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
        data-testid="workspace-tree"
      >
        <div style={{ height: first * ROW_HEIGHT }} />
        {rows.slice(first, last).map((row, index) => (
          <TreeRowView
            key={row.type === "entry" ? row.entry.path : `${row.type}:${row.path}:${first + index}`}
            row={row}
            selectedPath={selected}
            onActivate={onActivate}
            onDoubleActivate={onDoubleActivate}
          />
        ))}
        <div style={{ height: (rows.length - last) * ROW_HEIGHT }} />
      </div>
    );
  }

  const tree = (
    <div
      className={cn(
        "flex min-h-0 flex-col",
        display === "page" && "border-zinc-200 lg:w-72 lg:shrink-0 lg:border-r dark:border-zinc-800",
      )}
    >
      {header}
      {body}
    </div>
  );
  if (display === "sidebar") return <div className="flex h-full min-h-0 flex-col">{tree}</div>;
  return (
    <div className="flex h-full min-h-0 flex-col lg:flex-row" data-testid="workspace-browser">
      {tree}
      <div className="min-h-0 min-w-0 flex-1">
        <WorkspaceFilePreviewPane path={selected} />
      </div>
    </div>
  );
}
