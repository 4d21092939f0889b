// How workspace entries are shown: system roots by their translated names, references to copy,
// and the visible rows of the tree.
import type { DirectoryListing, WorkspaceEntry } from "../api/list-directory";

export const SYSTEM_ROOT_KEYS: Record<string, string> = {
  agent_session_root: "agentSessions",
  project_root: "projectFiles",
  share_root: "sharedFiles",
  space_root: "businessSpaces",
  upload_root: "uploads",
  work_group_root: "workgroupMaterials",
};

type Translate = (key: string) => string;

export function entryName(entry: WorkspaceEntry, t: Translate): string {
  const root = entry.type === "directory" ? SYSTEM_ROOT_KEYS[entry.kind] : undefined;
  return root
    ? t(`filePreview.workspace.systemRoots.${root}.name`)
    : entry.name || entry.path.split("/").pop() || entry.path;
}

export function entryDescription(entry: WorkspaceEntry, t: Translate): string {
  const root = entry.type === "directory" ? SYSTEM_ROOT_KEYS[entry.kind] : undefined;
  return root ? t(`filePreview.workspace.systemRoots.${root}.description`) : entry.description;
}

export function entryUnavailable(entry: WorkspaceEntry): boolean {
  return entry.meta.unavailable === true;
}

/** The text to copy for a file reference, or "" when the entry has none. */
export function fileReferenceText(entry: WorkspaceEntry): string {
  const link = entry.meta.markdown_link;
  if (typeof link === "string" && link !== "") return link;
  const ref = entry.meta.file_ref;
  if (typeof ref !== "string" || ref === "") return "";
  const name = (entry.name || entry.path.split("/").pop() || "").replace(/[\\[\]]/g, (ch) => `\\${ch}`);
  return `[${name}](${ref})`;
}

/**
 * The header title: the given one, else the root's last segment (the translated `rootName` for the
 * top), in capitals.
 */
export function browserTitle(title: string | undefined, rootPath: string, rootName: string): string {
  if (title) return title;
  const last = rootPath === "." ? rootName : (rootPath.split("/").filter(Boolean).pop() ?? rootName);
  return last.toUpperCase();
}

export type TreeRow =
  | { type: "entry"; entry: WorkspaceEntry; level: number; expanded: boolean }
  | { type: "loading"; path: string; level: number }
  | { type: "empty"; path: string; level: number }
  | { type: "failed"; path: string; level: number; message: string };

export interface FolderState {
  listing?: DirectoryListing;
  error?: string;
}

/** The rows the tree shows: each expanded folder's children under it, depth first. */
export function visibleRows(
  rootPath: string,
  folders: ReadonlyMap<string, FolderState>,
  expanded: ReadonlySet<string>,
): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (path: string, level: number) => {
    const state = folders.get(path);
    if (state?.error !== undefined) {
      rows.push({ type: "failed", path, level, message: state.error });
      return;
    }
    if (!state?.listing) {
      rows.push({ type: "loading", path, level });
      return;
    }
    if (state.listing.entries.length === 0) {
      rows.push({ type: "empty", path, level });
      return;
    }
    for (const entry of state.listing.entries) {
      const open = entry.type === "directory" && expanded.has(entry.path) && !entryUnavailable(entry);
      rows.push({ type: "entry", entry, level, expanded: open });
      if (open) walk(entry.path, level + 1);
    }
  };
  const root = folders.get(rootPath);
  if (root?.listing) {
    for (const entry of root.listing.entries) {
      const open = entry.type === "directory" && expanded.has(entry.path) && !entryUnavailable(entry);
      rows.push({ type: "entry", entry, level: 0, expanded: open });
      if (open) walk(entry.path, 1);
    }
  }
  return rows;
}

/** Indent of a tree row: 12 px per level plus 8 px. */
export const rowIndent = (level: number) => level * 12 + 8;
