import type { WorkspaceEntry } from "../api/list-directory";
import { WorkspaceBrowser } from "./workspace-browser";

/**
 * The files of one session, for the session workspace's side panel: the tree only, opening a file
 * is left to the caller (for example with the file preview dialog). `rootPath` empty shows that the
 * session's folder is not ready yet.
 */
export function SessionFilesPanel({
  rootPath,
  title,
  onOpenFile,
}: {
  rootPath: string;
  title?: string;
  onOpenFile: (entry: WorkspaceEntry) => void;
}) {
  return (
    <WorkspaceBrowser rootPath={rootPath} display="sidebar" title={title} allowUpload={false} onOpenFile={onOpenFile} />
  );
}
