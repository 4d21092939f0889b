import { ArrowLeft, FileWarning, LoaderCircle, Lock, PencilOff } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { useSkillDirectory } from "../api/list-skill-directory";
import { useSkillDetail } from "../api/get-skill";
import type { DirectoryEntry, SkillDetail } from "../api/skill-records";
import { canEdit, isDraft, skillRoot, skillVersion } from "../model/skill-model";
import { defaultFile, FileTreeEntries } from "./skill-file-tree";
import { SkillFileEditor } from "./skill-file-editor";

/** The file editor of one skill's edit draft. */
export function SkillEditorPage({ skillId, backTo = "/app/skills" }: { skillId: string; backTo?: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const detail = useSkillDetail(skillId);
  const skill = detail.data;
  const root = skill ? skillRoot(skill.source_path) : "";
  const writable = !!skill && canEdit(skill) && isDraft(skill);
  const rootListing = useSkillDirectory(skillId, root, writable && root !== "");

  let body: React.ReactNode;
  if (detail.isPending || (writable && root !== "" && rootListing.isPending)) {
    body = (
      <EmptyState
        icon={<LoaderCircle className="animate-spin" />}
        title={t("common.loading")}
        description={t("adminSkillEditor.readingSkillDirectoryDescription")}
      />
    );
  } else if (detail.isError || rootListing.isError || !skill) {
    const error = detail.error ?? rootListing.error;
    body = (
      <EmptyState
        icon={<FileWarning />}
        title={t("adminSkillEditor.unableReadSkillTitle")}
        description={!skill && !error ? t("adminSkills.notFound") : pageErrorText(error)}
      />
    );
  } else if (!canEdit(skill)) {
    body = (
      <EmptyState
        icon={<Lock />}
        title={t("adminSkillEditor.readSkillTitle")}
        description={t("adminSkillEditor.readonlyDescription")}
      />
    );
  } else if (!isDraft(skill)) {
    body = (
      <EmptyState
        icon={<PencilOff />}
        title={t("adminSkillEditor.draftTitle")}
        description={t("adminSkillEditor.pleaseConfirmEnteringEditModeDescription")}
      />
    );
  } else if (root === "") {
    // A skill that lives outside the workspace has no folder to edit here.
    body = (
      <EmptyState
        icon={<FileWarning />}
        title={t("adminSkillEditor.noDirectoryTitle")}
        description={t("adminSkillEditor.noDirectoryDescription")}
      />
    );
  } else {
    body = <EditorLayout key={root} skill={skill} root={root} entries={rootListing.data?.entries ?? []} />;
  }

  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col gap-4 p-6" data-testid="skill-editor-page">
      <header className="flex items-center gap-3">
        <Button variant="outline" size="sm" onClick={() => void navigate(backTo)}>
          <ArrowLeft aria-hidden />
          {t("common.back")}
        </Button>
        <h1 className="truncate text-lg font-semibold text-zinc-900 dark:text-zinc-100">
          {skill?.card.name.trim() || t("adminSkillEditor.skillFileEditorTitle")}
        </h1>
      </header>
      {body}
    </div>
  );
}

function EditorLayout({
  skill,
  root,
  entries,
}: {
  skill: SkillDetail;
  root: string;
  entries: readonly DirectoryEntry[];
}) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set([root]));
  const [clicked, setClicked] = useState("");
  const selected = clicked || defaultFile(entries);
  const toggle = (path: string) =>
    setExpanded((old) => {
      const next = new Set(old);
      if (next.has(path)) next.delete(path);
      else next.add(path);
      return next;
    });
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4 lg:flex-row">
      <section
        className="flex w-full shrink-0 flex-col gap-2 rounded-lg border border-zinc-200 bg-white p-3 lg:w-[20rem] dark:border-zinc-800 dark:bg-zinc-950"
        data-testid="skill-file-tree"
      >
        <div>
          <h2 className="text-sm font-medium text-zinc-900 dark:text-zinc-100">
            {t("adminSkillEditor.directoryTree")}
          </h2>
          <p className="truncate font-mono text-xs text-zinc-500 dark:text-zinc-400">{root}</p>
        </div>
        {entries.length === 0 ? (
          <p className="py-1 text-xs text-zinc-500">{t("adminSkillEditor.directory")}</p>
        ) : (
          <FileTreeEntries
            skillId={skill.skill_id}
            entries={entries}
            depth={0}
            expanded={expanded}
            selected={selected}
            onToggle={toggle}
            onSelect={setClicked}
          />
        )}
      </section>
      <section className="flex min-h-0 min-w-0 flex-1 flex-col rounded-lg border border-zinc-200 bg-white p-4 dark:border-zinc-800 dark:bg-zinc-950">
        {selected ? (
          <SkillFileEditor
            key={`${skill.skill_id}\n${selected}`}
            skillId={skill.skill_id}
            path={selected}
            version={skillVersion(skill.meta)}
          />
        ) : (
          <EmptyState
            title={t("adminSkillEditor.fileTitle")}
            description={t("adminSkillEditor.textFileDirectoryTreeLeftDescription")}
          />
        )}
      </section>
    </div>
  );
}
