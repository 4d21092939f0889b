import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { ConfirmDialog } from "../../../ui/confirm-dialog";
import { useDeleteMcpServer } from "../api/delete-mcp-server";

/** Asks before deleting one MCP server; stays open when the deletion fails. */
export function McpDeleteDialog({ name, onClose }: { name: string | null; onClose: () => void }) {
  const { t } = useTranslation();
  const remove = useDeleteMcpServer();
  const busy = remove.isPending;
  return (
    <ConfirmDialog
      open={name !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title={t("adminMcp.confirmDeletionMcpTitle")}
      description={t("adminMcp.deletePersonalDescription")}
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
