import type { ColumnDef } from "@tanstack/react-table";
import { Link2, Pencil, Plus, RefreshCw, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { DataTable, DataTableActions, PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { StatusBadge } from "../../../ui/status-badge";
import { useAdminMcpServers } from "../api/list-admin-mcp-servers";
import { useMcpServers } from "../api/list-mcp-servers";
import { MCP_CALLS } from "../api/mcp-calls";
import type { McpProbeResult, McpServer, McpServerRow } from "../api/tool-records";
import { EMPTY_MCP_FORM, mcpFormFromRow, type McpFormState } from "../model/mcp-form";
import type { ToolsPageMode } from "../model/tool-model";
import { McpDeleteDialog } from "./mcp-delete-dialog";
import { McpDialog } from "./mcp-dialog";

/** "My MCP" (`user`), or the global MCP servers for administrators (`admin`). */
export function McpPage({ mode = "user" }: { mode?: ToolsPageMode }) {
  const { t, i18n } = useTranslation();
  const admin = mode === "admin";
  const userList = useMcpServers(!admin);
  const adminList = useAdminMcpServers(admin);
  const list = admin ? adminList : userList;
  const title = admin ? t("menu.adminConfigMcp") : t("menu.mcp");
  const [dialogOpen, setDialogOpen] = useState(false);
  const [currentName, setCurrentName] = useState<string | null>(null);
  const [form, setForm] = useState<McpFormState>(EMPTY_MCP_FORM);
  const [probe, setProbe] = useState<McpProbeResult | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const rows = useMemo(() => list.data ?? [], [list.data]);

  const [opening, setOpening] = useState(false);

  const openDialog = (row: McpServer | null) => {
    setCurrentName(row ? row.name : null);
    setForm(row ? mcpFormFromRow(row, i18n.language) : EMPTY_MCP_FORM);
    setProbe(null);
    setDialogOpen(true);
  };
  // The listed rows hold no API key: the edit form is filled from the row read fresh, key included.
  const openEdit = async (name: string) => {
    setOpening(true);
    try {
      const row = await MCP_CALLS[mode].read(name);
      if (row) openDialog(row);
      else {
        toast.error(t("adminMcp.configurationGoneError", { name }));
        void list.refetch();
      }
    } catch (error) {
      toast.error(shownErrorText(error));
    } finally {
      setOpening(false);
    }
  };
  const closeDialog = (open: boolean) => {
    setDialogOpen(open);
    if (!open) {
      setForm(EMPTY_MCP_FORM);
      setProbe(null);
    }
  };

  const columns: ColumnDef<McpServerRow>[] = [
    {
      id: "name",
      header: () => t("adminMcp.serveColumn"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell icon={<Link2 aria-hidden />}>{row.original.name}</PrimaryCell>,
    },
    {
      id: "status",
      header: () => t("common.status"),
      meta: { width: "compact" },
      cell: ({ row }) =>
        row.original.ready ? (
          <StatusBadge tone="success">{t("adminFileProcessing.statusReady")}</StatusBadge>
        ) : (
          <StatusBadge tone="error" title={row.original.readiness_reason}>
            {t("adminMcp.statusUnavailable")}
          </StatusBadge>
        ),
    },
    {
      id: "protocol",
      header: () => t("common.protocolColumn"),
      meta: { width: "compact" },
      cell: ({ row }) => <Badge>{row.original.protocol}</Badge>,
    },
    {
      id: "tools",
      header: () => t("adminMcp.numberToolsColumn"),
      meta: { width: "compact" },
      cell: ({ row }) => String(row.original.tool_count),
    },
    {
      id: "endpoint",
      header: () => t("adminMcp.addressColumn"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => row.original.endpoint,
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => (
        <RowActions>
          <RowActionButton
            label={t("common.edit")}
            icon={<Pencil />}
            disabled={opening}
            onClick={() => void openEdit(row.original.name)}
          />
          <RowActionButton
            label={`${t("common.delete")} ${row.original.name}`}
            icon={<Trash2 />}
            variant="destructive"
            onClick={() => setDeleting(row.original.name)}
          />
        </RowActions>
      ),
    },
  ];

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="mcp-page">
      <DataTable<McpServerRow>
        ariaLabel={title}
        title={title}
        columns={columns}
        data={rows}
        getRowId={(row) => row.name}
        getRowProps={(row) => ({ "data-mcp-name": row.name })}
        queryState={{ isError: list.isError, error: list.error, isPending: list.isPending, refetch: list.refetch }}
        state={
          list.isPending ? (
            <EmptyState title={t("common.reading")} description={t("adminMcp.readingMcpDescription")} />
          ) : undefined
        }
        search={{ placeholder: t("common.searchPlaceholder") }}
        emptyState={
          <EmptyState title={t("adminMcp.emptyTitle")} description={t("adminMcp.mcpServiceMcpAboveDescription")} />
        }
        actions={
          <DataTableActions
            commands={
              <>
                <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                  <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
                  {list.isFetching ? t("common.refreshing") : t("common.refresh")}
                </Button>
                <Button size="sm" onClick={() => openDialog(null)}>
                  <Plus aria-hidden />
                  {t("adminMcp.createMcp")}
                </Button>
              </>
            }
          />
        }
      />
      <McpDialog
        mode={mode}
        open={dialogOpen}
        onOpenChange={closeDialog}
        currentName={currentName}
        form={form}
        onFormChange={setForm}
        probe={probe}
        onProbeChange={setProbe}
      />
      <McpDeleteDialog mode={mode} name={deleting} onClose={() => setDeleting(null)} />
    </div>
  );
}
