import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { ConfirmDialog } from "../../../ui/confirm-dialog";
import type { ConnectorChannel } from "../api/connection-records";
import { useDeleteChannel } from "../api/delete-channel";

/** Asks before deleting a channel; stays open when the deletion fails. */
export function ConnectionDeleteDialog({
  channel,
  name,
  onClose,
}: {
  channel: ConnectorChannel | null;
  name: string;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const remove = useDeleteChannel();
  const busy = remove.isPending;
  return (
    <ConfirmDialog
      open={channel !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title={t("connections.deleteDialogTitle")}
      description={t("connections.deleteDescription")}
      confirmLabel={t("common.confirmDelete")}
      destructive
      busy={busy}
      confirmDisabled={!channel}
      testId="connection-delete-dialog"
      onConfirm={() =>
        channel &&
        remove.mutate(channel.id, {
          onSuccess: () => {
            toast.success(t("connections.deleteSuccess"));
            onClose();
          },
          onError: (error) => toast.error(shownErrorText(error)),
        })
      }
    >
      <p className="text-sm break-all text-zinc-800 dark:text-zinc-200">{t("connections.deleteWarning", { name })}</p>
    </ConfirmDialog>
  );
}
