import { RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { DataTable, DataTableActions } from "../../../data-table";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { useMeState } from "../../me";
import { useAdminToolDetail } from "../api/get-admin-tool";
import { useToolDetail } from "../api/get-tool";
import { useAdminTools } from "../api/list-admin-tools";
import { useMyTools } from "../api/list-my-tools";
import { useRemoveAdminTool } from "../api/remove-admin-tool";
import { useRemoveTool } from "../api/remove-tool";
import type { Tool } from "../api/tool-records";
import { toolSearchText, type ToolsPageMode } from "../model/tool-model";
import { toolColumns } from "./tool-columns";
import { ToolDetailDrawer } from "./tool-detail-drawer";

/** "My tools" (`user`), or the global catalogue for administrators (`admin`). */
export function ToolsPage({ mode = "user" }: { mode?: ToolsPageMode }) {
  const { t } = useTranslation();
  const admin = mode === "admin";
  const me = useMeState();
  const userId = me.data?.userID ?? "";
  const userList = useMyTools(userId, !admin);
  const adminList = useAdminTools(admin);
  const list = admin ? adminList : userList;
  const [search, setSearch] = useState("");
  const [selectedId, setSelectedId] = useState("");
  const [drawerOpen, setDrawerOpen] = useState(false);
  const shownId = drawerOpen ? selectedId : "";
  const userDetail = useToolDetail(shownId, !admin);
  const adminDetail = useAdminToolDetail(shownId, admin);
  const detail = admin ? adminDetail : userDetail;
  const userRemove = useRemoveTool();
  const adminRemove = useRemoveAdminTool();
  const remove = admin ? adminRemove : userRemove;
  const title = admin ? t("menu.adminTools") : t("menu.tools");
  const removing = remove.isPending ? (remove.variables ?? "") : "";
  const rows = useMemo(() => list.data ?? [], [list.data]);

  const columns = useMemo(
    () =>
      toolColumns(t, {
        removing,
        onDetails: (tool) => {
          setSelectedId(tool.tool_id);
          setDrawerOpen(true);
        },
        onRemove: (tool) =>
          remove.mutate(tool.tool_id, {
            onSuccess: () => {
              if (tool.tool_id === selectedId) {
                setDrawerOpen(false);
                setSelectedId("");
              }
              toast.success(t("adminTools.toolCleanupSuccess"));
            },
            onError: (error) => toast.error(shownErrorText(error)),
          }),
      }),
    [t, removing, remove, selectedId],
  );

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="tools-page">
      <DataTable<Tool>
        ariaLabel={title}
        title={title}
        columns={columns}
        data={rows}
        getRowId={(tool) => tool.tool_id}
        getRowProps={(tool) => ({
          "data-tool-id": tool.tool_id,
          "data-state": drawerOpen && tool.tool_id === selectedId ? "selected" : undefined,
        })}
        queryState={{
          isError: list.isError || (!admin && me.isError),
          error: list.error ?? (admin ? null : me.error),
          isPending: list.isPending,
          refetch: list.refetch,
        }}
        search={{
          value: search,
          onValueChange: setSearch,
          placeholder: t("adminTools.searchNameIdSummarySourcePlaceholder"),
          getSearchText: toolSearchText,
        }}
        emptyState={
          search.trim() ? (
            <EmptyState
              title={t("common.noMatches")}
              description={t("adminTools.toolsMatchingFilterCriteriaDescription")}
            />
          ) : (
            <EmptyState
              title={t("adminTools.emptyTitle")}
              description={
                admin ? t("adminTools.globalToolsDisplayDescription") : t("adminTools.personalToolsDisplayDescription")
              }
            />
          )
        }
        actions={
          <DataTableActions
            commands={
              <Button
                variant="outline"
                size="sm"
                disabled={(!admin && userId === "") || list.isFetching}
                onClick={() => void list.refetch()}
              >
                <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
                {list.isFetching ? t("common.refreshing") : t("common.refresh")}
              </Button>
            }
          />
        }
      />
      <ToolDetailDrawer
        open={drawerOpen}
        onOpenChange={setDrawerOpen}
        listRow={rows.find((tool) => tool.tool_id === selectedId)}
        detail={detail.data}
        removing={removing !== ""}
        onRemove={(tool) =>
          remove.mutate(tool.tool_id, {
            onSuccess: () => {
              setDrawerOpen(false);
              setSelectedId("");
              toast.success(t("adminTools.toolCleanupSuccess"));
            },
            onError: (error) => toast.error(shownErrorText(error)),
          })
        }
      />
    </div>
  );
}
