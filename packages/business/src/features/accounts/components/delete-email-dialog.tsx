import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { ConfirmDialog } from "../../../ui/confirm-dialog";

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
    <ConfirmDialog
      open={open}
      onOpenChange={(next) => (next ? undefined : onCancel())}
      testId="delete-email-dialog"
      destructive
      busy={busy}
      title={t("personalEmail.confirmDeleteTitle")}
      description={t("personalEmail.deleteDescription")}
      confirmLabel={t("common.confirmDelete")}
      onConfirm={onConfirm}
    >
      <p className="text-sm break-words text-zinc-800 dark:text-zinc-200">
        {t("personalEmail.confirmDeleteMessage", { name })}
      </p>
    </ConfirmDialog>
  );
}
