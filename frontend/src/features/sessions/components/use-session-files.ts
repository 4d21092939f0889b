// Files of the selected session as the timeline and the dock reach them: workspace paths opened in
// the preview (mapped into the session's folder), stored files read, previewed and downloaded, and
// file references in sent messages resolved.
import { useCallback, useMemo, useState } from "react";
import { downloadStoredFile, downloadWorkspaceFile, type PreviewTarget } from "@orvane/business/features/file-preview";
import { saveBytes } from "@orvane/business/lib/file-download";
import type { SessionId } from "@orvane/business/validation/ids";
import type { ResolveFileReferences } from "@/features/timeline-view";
import { resolveFileRefs } from "../api/resolve-file-refs";
import { mapSessionFilePath } from "../model/session-files-path";
import { sessionRuntimeStore } from "../workspace-store";

export function useSessionFiles(sessionId: SessionId, real: boolean) {
  const [preview, setPreview] = useState<PreviewTarget | null>(null);

  const openWorkspaceFile = useCallback((path: string) => setPreview({ kind: "workspace", path }), []);

  const openFile = useCallback(
    (path: string) => openWorkspaceFile(mapSessionFilePath(path, sessionId)),
    [openWorkspaceFile, sessionId],
  );

  const openStoredFile = useCallback(
    (fileId: string, name = "") => setPreview({ kind: "session-attachment", fileId, name, sessionId }),
    [sessionId],
  );

  const downloadFile = useCallback(
    (path: string) => {
      downloadWorkspaceFile(mapSessionFilePath(path, sessionId)).then(
        ({ bytes, fileName }) => saveBytes(bytes, fileName),
        (error: unknown) =>
          sessionRuntimeStore.enqueueStatusNotice(sessionId, {
            tone: "error",
            message: error instanceof Error ? error.message : String(error),
            autoDismissAfterMs: 6000,
          }),
      );
    },
    [sessionId],
  );

  const loadStoredFile = useCallback(async (fileId: string) => (await downloadStoredFile(fileId)).bytes, []);

  const resolveFileReferences = useMemo<ResolveFileReferences | undefined>(
    () =>
      real
        ? async (refs) =>
            (await resolveFileRefs(sessionId, refs)).map((record) => ({
              fileId: record.file_id,
              name: record.display_name || record.filename || record.file_id,
            }))
        : undefined,
    [real, sessionId],
  );

  return {
    preview,
    closePreview: () => setPreview(null),
    openFile,
    openWorkspaceFile,
    openStoredFile,
    downloadFile,
    loadStoredFile,
    resolveFileReferences,
  };
}
