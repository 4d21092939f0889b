// Where a preview target's record and bytes come from, and the extra readers of workspace files.
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { downloadStoredFile } from "../api/download-stored-file";
import { downloadWorkspaceFile } from "../api/download-workspace-file";
import { previewStoredFile } from "../api/preview-stored-file";
import { previewWorkspaceFile } from "../api/preview-workspace-file";
import { publishedPageFor } from "../api/publish-preview";
import { readSheetRows, type SheetRowsReader } from "../api/read-sheet-rows";
import { readWorkbook, type Workbook } from "../api/read-workbook";
import { downloadSkillResource, previewSkillResource } from "../api/skill-resource-file";
import { downloadSystemResource, previewSystemResource } from "../api/system-resource-file";
import { publicationForFile } from "./preview-path";
import type { FileBytes, FilePreviewRecord } from "./preview-record";
import { targetIds, type PreviewTarget } from "./preview-target";

/** Readers only workspace files have: the live HTML page and the spreadsheet tables. */
export interface WorkspaceReaders {
  path: string;
  publishHtml: () => Promise<string>;
  readWorkbook: () => Promise<Workbook>;
  readRows: SheetRowsReader;
}

export interface PreviewSource {
  recordKey: readonly string[];
  readPreview: () => Promise<FilePreviewRecord>;
  bytesKey: readonly string[];
  readBytes: () => Promise<FileBytes>;
  workspace?: WorkspaceReaders;
}

export function workspaceReaders(path: string): WorkspaceReaders {
  return {
    path,
    publishHtml: () => publishedPageFor(publicationForFile(path)),
    readWorkbook: () => readWorkbook(path),
    readRows: readSheetRows,
  };
}

export function previewSourceFor(target: PreviewTarget): PreviewSource {
  const ids = targetIds(target);
  const keys = {
    recordKey:
      target.kind === "workspace"
        ? consoleQueryKeys.workspaceFilePreview(target.path)
        : consoleQueryKeys.filePreviewRecord(target.kind, ...ids),
    bytesKey: consoleQueryKeys.filePreviewBytes(target.kind, ...ids),
  };
  switch (target.kind) {
    case "workspace":
      return {
        ...keys,
        readPreview: () => previewWorkspaceFile(target.path),
        readBytes: () => downloadWorkspaceFile(target.path),
        workspace: workspaceReaders(target.path),
      };
    case "session-attachment":
      return {
        ...keys,
        readPreview: () => previewStoredFile(target.fileId),
        readBytes: () => downloadStoredFile(target.fileId),
      };
    case "system-resource":
      return {
        ...keys,
        readPreview: () => previewSystemResource(target.area, target.path),
        readBytes: () => downloadSystemResource(target.area, target.path),
      };
    case "skill-resource":
      return {
        ...keys,
        readPreview: () => previewSkillResource(target.skillId, target.path),
        readBytes: () => downloadSkillResource(target.skillId, target.path),
      };
  }
}
