import { useQuery } from "@tanstack/react-query";
import { Plus, RefreshCw } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { DataTable, DataTableActions } from "../../../data-table";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { FilePreviewDialog, type PreviewTarget } from "../../file-preview";
import { adminSkillDetailQuery, adminSkillListQuery } from "../api/admin-skills";
import { exportAndSaveSkill } from "../api/export-skill";
import { skillDetailQuery } from "../api/get-skill";
import { skillListQuery } from "../api/list-skills";
import type { SkillDetail, SkillRecord, SkillSummary } from "../api/skill-records";
import {
  isDraft,
  orderSkills,
  skillDisplayName,
  skillEditPath,
  skillRoot,
  skillSearchText,
  type SkillAction,
} from "../model/skill-model";
import { SkillActionDialogs, type LifeCycleDialog } from "./skill-action-dialogs";
import { skillColumns } from "./skill-columns";
import { SkillCreateDialog } from "./skill-create-dialog";
import { SkillDetailDrawer } from "./skill-detail-drawer";
import { SubmissionsTable } from "./submissions-table";

export type SkillsPageMode = "user" | "admin";

/** Where a resource of a skill is read from: the workspace for skills living there, else the skill. */
export function resourceTarget(detail: SkillDetail, path: string): PreviewTarget {
  const root = skillRoot(detail.source_path);
  if (!root) return { kind: "skill-resource", skillId: detail.skill_id, path };
  return { kind: "workspace", path: path === root || path.startsWith(`${root}/`) ? path : `${root}/${path}` };
}

export function SkillsPage({ mode = "user" }: { mode?: SkillsPageMode }) {
  const { t } = useTranslation();
  const admin = mode === "admin";
  const [tab, setTab] = useState<"all" | "submissions">("all");
  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="skills-page">
      {admin ? (
        <div role="tablist" className="flex gap-1 border-b border-zinc-200 dark:border-zinc-800">
          {(["all", "submissions"] as const).map((value) => (
            <button
              key={value}
              role="tab"
              type="button"
              aria-selected={tab === value}
              onClick={() => setTab(value)}
              className="-mb-px border-b-2 border-transparent px-3 py-2 text-sm text-zinc-500 aria-selected:border-zinc-900 aria-selected:text-zinc-900 dark:aria-selected:border-zinc-100 dark:aria-selected:text-zinc-100"
            >
              {value === "all" ? t("adminSkills.allSkills") : t("adminSkills.submitApproval")}
            </button>
          ))}
        </div>
      ) : null}
      {admin && tab === "submissions" ? <SubmissionsTable /> : <SkillList mode={mode} />}
    </div>
  );
}

function SkillList({ mode }: { mode: SkillsPageMode }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const admin = mode === "admin";
  const userList = useQuery({ ...skillListQuery(), enabled: !admin });
  const adminList = useQuery({ ...adminSkillListQuery(), enabled: admin });
  const list = admin ? adminList : userList;
  const [selectedId, setSelectedId] = useState("");
  const [drawerOpen, setDrawerOpen] = useState(false);
  const userDetail = useQuery({ ...skillDetailQuery(selectedId), enabled: !admin && selectedId !== "" });
  const adminDetail = useQuery({ ...adminSkillDetailQuery(selectedId), enabled: admin && selectedId !== "" });
  const detail = admin ? adminDetail : userDetail;
  const [dialog, setDialog] = useState<LifeCycleDialog | null>(null);
  const [creating, setCreating] = useState(false);
  const [preview, setPreview] = useState<PreviewTarget | null>(null);
  const [search, setSearch] = useState("");

  const rows = useMemo(() => orderSkills(list.data ?? []), [list.data]);
  const findSkill = useCallback(
    (id: string): SkillRecord | undefined =>
      rows.find((skill) => skill.skill_id === id) ?? (detail.data?.skill_id === id ? detail.data : undefined),
    [rows, detail.data],
  );

  const onAction = useCallback(
    (action: SkillAction, skill: SkillRecord) => {
      const id = skill.skill_id;
      const name = skillDisplayName(skill);
      switch (action) {
        case "details":
          setSelectedId(id);
          setDrawerOpen(true);
          return;
        case "edit":
          if (isDraft(skill)) void navigate(skillEditPath(id, mode));
          else setDialog({ kind: "edit", id, name });
          return;
        case "export":
          exportAndSaveSkill(id).catch((error: unknown) => toast.error(shownErrorText(error)));
          return;
        case "publish":
        case "submit":
        case "delete":
          setDialog({ kind: action, id, name });
          return;
      }
    },
    [navigate, mode],
  );

  const columns = useMemo(() => skillColumns(t, onAction, findSkill), [t, onAction, findSkill]);
  const failed = list.isError;

  return (
    <>
      <DataTable<SkillSummary>
        ariaLabel={t("menu.skills")}
        title={t("menu.skills")}
        columns={columns}
        data={rows}
        getRowId={(skill) => skill.skill_id}
        getRowProps={(skill) => ({
          "data-skill-id": skill.skill_id,
          "data-state": drawerOpen && skill.skill_id === selectedId ? "selected" : undefined,
        })}
        // A failed read shows the error state even when older rows are cached.
        queryState={{ isError: failed, error: list.error, isPending: list.isPending, refetch: list.refetch }}
        state={
          list.isPending ? (
            <EmptyState title={t("common.loading")} description={t("adminSkills.readingSkillDescription")} />
          ) : undefined
        }
        search={{
          value: search,
          onValueChange: setSearch,
          placeholder: t("adminSkills.searchPlaceholder"),
          getSearchText: skillSearchText,
        }}
        emptyState={
          search.trim() ? (
            <EmptyState title={t("common.noMatches")} description={t("adminSkills.filterEmptyDescription")} />
          ) : (
            <EmptyState title={t("adminSkills.emptyTitle")} description={t("adminSkills.skillsDisplayDescription")} />
          )
        }
        actions={
          <DataTableActions
            commands={
              <>
                <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                  <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
                  {list.isFetching ? t("common.refreshing") : t("common.refresh")}
                </Button>
                {admin ? null : (
                  <Button size="sm" onClick={() => setCreating(true)}>
                    <Plus aria-hidden />
                    {t("common.addSkill")}
                  </Button>
                )}
              </>
            }
          />
        }
      />
      <SkillDetailDrawer
        open={drawerOpen}
        onOpenChange={setDrawerOpen}
        skillId={selectedId}
        listRow={rows.find((skill) => skill.skill_id === selectedId)}
        detail={detail.data}
        loading={detail.isPending && selectedId !== ""}
        onOpenResource={(path, loaded) => setPreview(resourceTarget(loaded, path))}
      />
      <SkillActionDialogs
        dialog={dialog}
        admin={admin}
        onClose={() => setDialog(null)}
        onEditDraftReady={(id) => void navigate(skillEditPath(id, mode))}
        onDeleted={(id) => {
          if (id === selectedId) {
            setDrawerOpen(false);
            setSelectedId("");
          }
        }}
      />
      {admin ? null : <SkillCreateDialog open={creating} onOpenChange={setCreating} />}
      <FilePreviewDialog
        open={preview !== null}
        onOpenChange={(open) => (open ? undefined : setPreview(null))}
        target={preview}
      />
    </>
  );
}
