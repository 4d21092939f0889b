import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { useDeleteMcpServer } from "../api/delete-mcp-server";

/** Asks before deleting one MCP server; stays open when the deletion fails. */
export function McpDeleteDialog({ name, onClose }: { name: string | null; onClose: () => void }) {
  const { t } = useTranslation();
  const remove = useDeleteMcpServer();
  const busy = remove.isPending;
  return (
    <Dialog.Root open={name !== null} onOpenChange={(open) => (open || busy ? undefined : onClose())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="mcp-delete-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(92vw,28rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {t("adminMcp.confirmDeletionMcpTitle")}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {t("adminMcp.deletePersonalDescription")}
            </Dialog.Description>
          </div>
          <p className="text-sm break-all text-zinc-800 dark:text-zinc-200">
            {t("adminMcp.confirmDeletionMcpService")}
            <strong>{name || t("adminMcp.unnamedService")}</strong>
            {t("agentDefinitions.deleteMessageSuffix")}
          </p>
          <div className="flex justify-end gap-2">
            <Button variant="outline" disabled={busy} onClick={onClose}>
              {t("common.cancel")}
            </Button>
            <Button
              variant="destructive"
              disabled={busy}
              onClick={() =>
                remove.mutate(name ?? "", {
                  onSuccess: () => {
                    toast.success(t("adminMcp.mcpDeletedSuccess"));
                    onClose();
                  },
                  onError: (error) => toast.error(shownErrorText(error)),
                })
              }
            >
              {busy ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
              {t("common.confirmDelete")}
            </Button>
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
