import { FileWarning, LoaderCircle } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { EmptyState } from "../../../ui/feedback";
import { useSkillFile } from "../api/read-skill-file";
import type { SkillFileContent } from "../api/skill-records";
import { SaveBadge } from "./save-badge";
import { useAutosave } from "./use-autosave";

const EDITABLE_KINDS = new Set(["text", "markdown", "html"]);

export const isEditableFile = (file: SkillFileContent) => EDITABLE_KINDS.has(file.preview_kind) && !file.truncated;

/** Reads one file and edits it; mount it keyed by skill id and path so each file starts fresh. */
export function SkillFileEditor({ skillId, path, version }: { skillId: string; path: string; version: number }) {
  const { t } = useTranslation();
  const file = useSkillFile(skillId, path);
  // Start from a fresh read, never from a stale cached copy that is being read again.
  const [started, setStarted] = useState(false);
  if (!started && file.data && !file.isFetching) setStarted(true);

  if (file.isError && !started) {
    return (
      <EmptyState
        icon={<FileWarning />}
        title={t("adminSkillEditor.unableReadFileTitle")}
        description={pageErrorText(file.error)}
      />
    );
  }
  if (!started || !file.data) {
    return (
      <EmptyState icon={<LoaderCircle className="animate-spin" />} title={t("adminSkillEditor.loadingFileTitle")} />
    );
  }
  return <LoadedEditor skillId={skillId} path={path} file={file.data} version={version} />;
}

function LoadedEditor({
  skillId,
  path,
  file,
  version,
}: {
  skillId: string;
  path: string;
  file: SkillFileContent;
  version: number;
}) {
  const { t } = useTranslation();
  const editable = isEditableFile(file);
  const { state, edit, retry } = useAutosave({ skillId, path, serverText: file.text, editable, version });
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="min-w-0">
          <p className="truncate font-mono text-sm text-zinc-800 dark:text-zinc-200" data-testid="editor-path">
            {path}
          </p>
          {file.truncated ? (
            <p className="text-xs text-amber-700 dark:text-amber-400">
              {t("adminSkillEditor.fileTooLargePreviewTruncated")}
            </p>
          ) : null}
        </div>
        <SaveBadge state={state} onRetry={retry} />
      </div>
      {editable ? (
        <textarea
          data-testid="skill-file-text"
          aria-label={path}
          spellCheck={false}
          value={state.text}
          onChange={(event) => edit(event.target.value)}
          className="min-h-[24rem] w-full flex-1 resize-none rounded-md border border-zinc-200 bg-white p-3 font-mono text-sm leading-relaxed text-zinc-900 outline-none focus-visible:border-zinc-400 focus-visible:ring-2 focus-visible:ring-zinc-200 dark:border-zinc-800 dark:bg-zinc-950 dark:text-zinc-100 dark:focus-visible:ring-zinc-800"
        />
      ) : (
        <EmptyState
          icon={<FileWarning />}
          title={t("adminSkillEditor.uneditableFileTitle")}
          description={t("adminSkillEditor.fileEditableTextCannotWrittenDescription")}
        />
      )}
    </div>
  );
}
