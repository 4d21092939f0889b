import { AlertDialog } from "@base-ui/react/alert-dialog";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";

export function DeleteEmailDialog({
  name,
  open,
  busy,
  onConfirm,
  onCancel,
}: {
  name: string;
  open: boolean;
  busy: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const { t } = useConsoleLocale();
  return (
    <AlertDialog.Root open={open} onOpenChange={(next) => !next && !busy && onCancel()}>
      <AlertDialog.Portal>
        <AlertDialog.Backdrop className="fixed inset-0 z-40 bg-black/30 dark:bg-black/50" />
        <AlertDialog.Popup
          data-testid="delete-email-dialog"
          className="fixed top-1/2 left-1/2 z-50 w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-700 dark:bg-zinc-900"
        >
          <AlertDialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-100">
            {t("personalEmail.confirmDeleteTitle")}
          </AlertDialog.Title>
          <p className="mt-2 text-sm break-words text-zinc-800 dark:text-zinc-200">
            {t("personalEmail.confirmDeleteMessage", { name })}
          </p>
          <AlertDialog.Description className="mt-1 text-sm text-zinc-500 dark:text-zinc-400">
            {t("personalEmail.deleteDescription")}
          </AlertDialog.Description>
          <div className="mt-5 flex justify-end gap-2">
            <Button variant="outline" disabled={busy} onClick={onCancel}>
              {t("common.cancel")}
            </Button>
            <Button variant="destructive" disabled={busy} onClick={onConfirm}>
              {t("common.confirmDelete")}
            </Button>
          </div>
        </AlertDialog.Popup>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
