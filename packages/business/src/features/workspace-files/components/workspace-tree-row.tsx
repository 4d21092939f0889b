import { ContextMenu } from "@base-ui/react/context-menu";
import { ChevronRight, File, FileText, Folder, FolderOpen, LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { cn } from "../../../ui/cn";
import type { WorkspaceEntry } from "../api/list-directory";
import {
  entryDescription,
  entryName,
  entryUnavailable,
  fileReferenceText,
  rowIndent,
  type TreeRow,
} from "../model/workspace-entries";

export const ROW_HEIGHT = 28;

async function copyReference(text: string, t: (key: string) => string) {
  try {
    await navigator.clipboard.writeText(text);
    toast.success(t("filePreview.workspace.copyFileReference"));
  } catch (error) {
    toast.error(error instanceof Error ? error.message : String(error));
  }
}

function EntryRow({
  row,
  selected,
  onActivate,
  onDoubleActivate,
}: {
  row: Extract<TreeRow, { type: "entry" }>;
  selected: boolean;
  onActivate: (entry: WorkspaceEntry, detail: number) => void;
  onDoubleActivate: (entry: WorkspaceEntry) => void;
}) {
  const { t } = useTranslation();
  const { entry, level, expanded } = row;
  const unavailable = entryUnavailable(entry);
  const isDir = entry.type === "directory";
  const Icon = isDir ? (expanded ? FolderOpen : Folder) : entry.previewable ? FileText : File;
  const description = entryDescription(entry, t);
  const button = (
    <button
      type="button"
      role="treeitem"
      aria-level={level + 1}
      aria-expanded={isDir ? expanded : undefined}
      aria-selected={selected}
      aria-disabled={unavailable || undefined}
      disabled={unavailable}
      title={unavailable ? description : description || entry.path}
      data-path={entry.path}
      onClick={(event) => onActivate(entry, event.detail)}
      onDoubleClick={() => onDoubleActivate(entry)}
      style={{ paddingLeft: rowIndent(level), height: ROW_HEIGHT }}
      className={cn(
        "flex w-full items-center gap-1.5 rounded-md pr-2 text-left text-sm text-zinc-700 outline-none hover:bg-zinc-100 focus-visible:ring-2 focus-visible:ring-zinc-400 disabled:cursor-not-allowed disabled:opacity-50 dark:text-zinc-300 dark:hover:bg-zinc-800",
        selected && "bg-zinc-200 text-zinc-950 hover:bg-zinc-200 dark:bg-zinc-800 dark:text-zinc-50",
      )}
    >
      {isDir ? (
        <ChevronRight
          aria-hidden
          className={cn("size-3.5 shrink-0 text-zinc-400 transition-transform", expanded && "rotate-90")}
        />
      ) : (
        <span className="w-3.5 shrink-0" />
      )}
      <Icon
        aria-hidden
        className={cn(
          "size-4 shrink-0",
          isDir ? "text-amber-500" : entry.previewable ? "text-sky-600 dark:text-sky-400" : "text-zinc-400",
        )}
      />
      <span className="truncate">{entryName(entry, t)}</span>
    </button>
  );
  const reference = fileReferenceText(entry);
  if (!reference) return button;
  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger render={<div />}>{button}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Positioner className="z-50">
          <ContextMenu.Popup className="min-w-44 rounded-md border border-zinc-200 bg-white p-1 text-sm shadow-lg dark:border-zinc-800 dark:bg-zinc-900">
            <ContextMenu.Item
              onClick={() => void copyReference(reference, t)}
              className="cursor-default rounded px-2 py-1.5 text-zinc-800 outline-none data-[highlighted]:bg-zinc-100 dark:text-zinc-200 dark:data-[highlighted]:bg-zinc-800"
            >
              {t("filePreview.workspace.copyFileReference")}
            </ContextMenu.Item>
          </ContextMenu.Popup>
        </ContextMenu.Positioner>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

export function TreeRowView(props: {
  row: TreeRow;
  selectedPath: string;
  onActivate: (entry: WorkspaceEntry, detail: number) => void;
  onDoubleActivate: (entry: WorkspaceEntry) => void;
}) {
  const { t } = useTranslation();
  const { row } = props;
  if (row.type === "entry") {
    return (
      <EntryRow
        row={row}
        selected={row.entry.path === props.selectedPath}
        onActivate={props.onActivate}
        onDoubleActivate={props.onDoubleActivate}
      />
    );
  }
  const style = { paddingLeft: rowIndent(row.level) + 20, height: ROW_HEIGHT };
  const text =
    row.type === "loading"
      ? t("common.loading")
      : row.type === "empty"
        ? t("filePreview.workspace.directory")
        : row.message;
  return (
    <div
      style={style}
      className={cn(
        "flex items-center gap-1.5 text-xs text-zinc-400 dark:text-zinc-500",
        row.type === "failed" && "text-red-600 dark:text-red-400",
      )}
    >
      {row.type === "loading" ? <LoaderCircle aria-hidden className="size-3 animate-spin" /> : null}
      <span className="truncate">{text}</span>
    </div>
  );
}
