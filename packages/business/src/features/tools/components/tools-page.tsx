import { RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { DataTable, DataTableActions } from "../../../data-table";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { useMeState } from "../../me";
import { useToolDetail } from "../api/get-tool";
import { useMyTools } from "../api/list-my-tools";
import { useRemoveTool } from "../api/remove-tool";
import type { Tool } from "../api/tool-records";
import { toolSearchText } from "../model/tool-model";
import { toolColumns } from "./tool-columns";
import { ToolDetailDrawer } from "./tool-detail-drawer";

export function ToolsPage() {
  const { t } = useTranslation();
  const me = useMeState();
  const userId = me.data?.userID ?? "";
  const list = useMyTools(userId);
  const [search, setSearch] = useState("");
  const [selectedId, setSelectedId] = useState("");
  const [drawerOpen, setDrawerOpen] = useState(false);
  const detail = useToolDetail(drawerOpen ? selectedId : "");
  const remove = useRemoveTool();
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
        ariaLabel={t("menu.tools")}
        title={t("menu.tools")}
        columns={columns}
        data={rows}
        getRowId={(tool) => tool.tool_id}
        getRowProps={(tool) => ({
          "data-tool-id": tool.tool_id,
          "data-state": drawerOpen && tool.tool_id === selectedId ? "selected" : undefined,
        })}
        queryState={{
          isError: list.isError || me.isError,
          error: list.error ?? me.error,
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
              description={t("adminTools.personalToolsDisplayDescription")}
            />
          )
        }
        actions={
          <DataTableActions
            commands={
              <Button
                variant="outline"
                size="sm"
                disabled={userId === "" || list.isFetching}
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
