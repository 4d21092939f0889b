import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { ConfirmDialog } from "../../../ui/confirm-dialog";
import { useDeleteAdminMcpServer } from "../api/delete-admin-mcp-server";
import { useDeleteMcpServer } from "../api/delete-mcp-server";
import type { ToolsPageMode } from "../model/tool-model";

/** Asks before deleting one MCP server (a global one in `admin` mode); stays open when the deletion fails. */
export function McpDeleteDialog({
  mode,
  name,
  onClose,
}: {
  mode: ToolsPageMode;
  name: string | null;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const userRemove = useDeleteMcpServer();
  const adminRemove = useDeleteAdminMcpServer();
  const remove = mode === "admin" ? adminRemove : userRemove;
  const busy = remove.isPending;
  return (
    <ConfirmDialog
      open={name !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title={t("adminMcp.confirmDeletionMcpTitle")}
      description={mode === "admin" ? t("adminMcp.deleteGlobalDescription") : t("adminMcp.deletePersonalDescription")}
      confirmLabel={t("common.confirmDelete")}
      destructive
      busy={busy}
      testId="mcp-delete-dialog"
      onConfirm={() =>
        remove.mutate(name ?? "", {
          onSuccess: () => {
            toast.success(t("adminMcp.mcpDeletedSuccess"));
            onClose();
          },
          onError: (error) => toast.error(shownErrorText(error)),
        })
      }
    >
      <p className="text-sm break-all text-zinc-800 dark:text-zinc-200">
        {t("adminMcp.confirmDeletionMcpService")}
        <strong>{name || t("adminMcp.unnamedService")}</strong>
        {t("agentDefinitions.deleteMessageSuffix")}
      </p>
    </ConfirmDialog>
  );
}
