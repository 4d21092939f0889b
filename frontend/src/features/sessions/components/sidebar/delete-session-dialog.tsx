// Confirming a session's deletion: "/delete" for the session; success closes and tells the caller.
import { Loader2 } from "lucide-react";
import { toast } from "sonner";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { useDeleteSession } from "../../api/delete-session";
import type { SessionRecord } from "../../model/session-record";
import { sessionDisplayName } from "../../model/session-ref";
import { DialogShell } from "./dialog-shell";

export function DeleteSessionDialog({
  session,
  onClose,
  onDeleted,
}: {
  session: SessionRecord | null;
  onClose: () => void;
  onDeleted?: (session: SessionRecord) => void;
}) {
  const { t } = useConsoleLocale();
  const remove = useDeleteSession();
  const name = session ? sessionDisplayName(session, t) || t("common.unnamedSession") : "";

  const confirm = () => {
    if (!session || remove.isPending) return;
    remove.mutate(session.id, {
      onSuccess: () => {
        toast.success(t("sessionList.deleted"));
        onDeleted?.(session);
        onClose();
      },
      onError: (failure) => toast.error((failure as Error)?.message || t("common.tryAgainLater")),
    });
  };

  return (
    <DialogShell
      open={session !== null}
      onOpenChange={(open) => !open && !remove.isPending && onClose()}
      title={t("sessionList.deleteTitle")}
      description={t("sessionList.deleteDescription")}
      testId="delete-session-dialog"
      footer={
        <>
          <Button variant="outline" onClick={onClose} disabled={remove.isPending}>
            {t("common.cancel")}
          </Button>
          <Button variant="destructive" onClick={confirm} disabled={remove.isPending}>
            {remove.isPending && <Loader2 className="animate-spin" aria-hidden />}
            {t("common.confirmDelete")}
          </Button>
        </>
      }
    >
      <p className="text-sm break-words">
        {t("sessionList.deleteMessagePrefix")}
        <strong>{name}</strong>
        {t("sessionList.deleteMessageSuffix")}
      </p>
    </DialogShell>
  );
}
