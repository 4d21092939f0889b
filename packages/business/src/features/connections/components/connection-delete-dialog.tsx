import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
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
    <Dialog.Root open={channel !== null} onOpenChange={(open) => (open || busy ? undefined : onClose())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="connection-delete-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(92vw,28rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {t("connections.deleteDialogTitle")}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {t("connections.deleteDescription")}
            </Dialog.Description>
          </div>
          <p className="text-sm break-all text-zinc-800 dark:text-zinc-200">
            {t("connections.deleteWarning", { name })}
          </p>
          <div className="flex justify-end gap-2">
            <Button variant="outline" disabled={busy} onClick={onClose}>
              {t("common.cancel")}
            </Button>
            <Button
              variant="destructive"
              disabled={busy || !channel}
              onClick={() =>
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
              {busy ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
              {t("common.confirmDelete")}
            </Button>
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
