import { Radar, RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { localStore } from "../../../storage/local-storage";
import { Alert } from "../../../ui/alert";
import { Button, buttonClassName } from "../../../ui/button";
import { EmptyState } from "../../../ui/empty-state";
import { useDeleteWorkGroup } from "../api/delete-work-group";
import { useWorkGroups } from "../api/list-work-groups";
import { useRenameWorkGroup } from "../api/rename-work-group";
import type { WorkGroupOverview } from "../api/work-group-records";
import { activeGroupId, orderWorkGroups } from "../model/editor-rules";
import { removeLocalView } from "../model/local-view";
import { currentUserId } from "./use-local-view";
import { DeleteDialog, RenameDialog } from "./work-group-dialogs";
import { WorkGroupEditor } from "./work-group-editor";
import { WorkGroupList } from "./work-group-list";

/** The work orchestration page: the list of work groups and the editor of the active one. */
export function WorkGroupsPage() {
  const { t } = useTranslation();
  const list = useWorkGroups();
  const rename = useRenameWorkGroup();
  const remove = useDeleteWorkGroup();
  const [chosen, setChosen] = useState("");
  const [collapsed, setCollapsed] = useState(false);
  const [renaming, setRenaming] = useState<WorkGroupOverview | null>(null);
  const [deleting, setDeleting] = useState<WorkGroupOverview | null>(null);
  const ordered = useMemo(() => orderWorkGroups(list.data ?? []), [list.data]);
  const activeId = activeGroupId(ordered, chosen);
  const active = ordered.find((o) => o.work_group.work_group_id === activeId) ?? null;

  const refresh = (
    <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
      <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
      {t("common.refresh")}
    </Button>
  );

  let body;
  if (list.isPending) {
    body = <EmptyState title={t("workGroups.loadingRunViewDescription")} />;
  } else if (list.isError && !list.data) {
    body = (
      <EmptyState
        title={t("workGroups.workArrangementLoadingFailedTitle")}
        description={t("workGroups.createRefreshFailed")}
      >
        {refresh}
      </EmptyState>
    );
  } else if (ordered.length === 0) {
    body = <EmptyState title={t("workGroups.emptyTitle")} description={t("workGroups.emptyDescription")} />;
  } else {
    body = (
      <div className="flex min-h-0 flex-1 rounded-lg border border-zinc-200 dark:border-zinc-800">
        <WorkGroupList
          groups={ordered}
          activeId={activeId}
          collapsed={collapsed}
          onToggle={() => setCollapsed(!collapsed)}
          onSelect={setChosen}
          onRename={setRenaming}
          onDelete={setDeleting}
        />
        {active ? <WorkGroupEditor key={activeId} overview={active} /> : null}
      </div>
    );
  }

  return (
    <div className="flex h-full min-h-0 min-w-0 flex-col gap-3 p-6" data-testid="work-groups-page">
      <header className="flex items-center gap-2">
        <h1 className="flex-1 text-lg font-semibold text-zinc-900 dark:text-zinc-50">{t("menu.workGroups")}</h1>
        <Link to="/app/triggers" className={buttonClassName("outline", "sm")}>
          <Radar aria-hidden />
          {t("menu.triggers")}
        </Link>
        {refresh}
      </header>
      {list.isError && list.data ? (
        <Alert variant="destructive" title={t("workGroups.workArrangementRefreshFailed")}>
          {shownErrorText(list.error)}
        </Alert>
      ) : null}
      {body}
      <RenameDialog
        open={renaming !== null}
        initialTitle={renaming?.work_group.title ?? ""}
        busy={rename.isPending}
        onClose={() => setRenaming(null)}
        onSave={(title) => {
          if (!renaming) return;
          rename.mutate(
            { id: renaming.work_group.work_group_id, title },
            {
              onSuccess: () => toast.success(t("workGroups.workScheduleUpdatedSuccess")),
              onError: (error) => toast.error(shownErrorText(error)),
            },
          );
          setRenaming(null);
        }}
      />
      <DeleteDialog
        open={deleting !== null}
        busy={remove.isPending}
        onClose={() => setDeleting(null)}
        onConfirm={() => {
          if (!deleting) return;
          const id: string = deleting.work_group.work_group_id;
          remove.mutate(id, {
            onSuccess: () => {
              removeLocalView(localStore, currentUserId(), id);
              if (id === activeId) setChosen("");
              setDeleting(null);
              toast.success(t("workGroups.workScheduleDeletedSuccess"));
            },
            onError: (error) => toast.error(shownErrorText(error)),
          });
        }}
      />
    </div>
  );
}
