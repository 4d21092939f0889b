import { Dialog } from "@base-ui/react/dialog";
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { Input, Label } from "../../../ui/input";
import { saveSecret } from "../api/save-secret";

/**
 * A new secret for the mailbox password. The value is write-only: it lives in this dialog's state
 * until the call returns (then it is cleared), and is never shown back, cached or stored.
 */
export function NewSecretDialog({
  prefill,
  onClose,
  onSaved,
}: {
  prefill: string | null;
  onClose: () => void;
  onSaved: (key: string) => void;
}) {
  const { t } = useConsoleLocale();
  const client = useQueryClient();
  const [key, setKey] = useState("");
  const [value, setValue] = useState("");
  const [description, setDescription] = useState("");
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (prefill === null) return;
    setKey(prefill);
    setValue("");
    setDescription(t("personalEmail.emailLoginPasswordSmtpImapConnections"));
  }, [prefill, t]);

  function close() {
    setValue("");
    onClose();
  }

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const trimmed = key.trim();
    if (busy || !trimmed) return;
    setBusy(true);
    try {
      const saved = await saveSecret(client, { key: trimmed, value, description });
      setValue("");
      toast.success(t("secrets.editor.keySavedSuccess"));
      onSaved(saved);
    } catch (cause) {
      toast.error(shownErrorText(cause, t("secrets.editor.failedSaveKeyError")));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Dialog.Root open={prefill !== null} onOpenChange={(open) => !open && !busy && close()} modal={false}>
      <Dialog.Portal>
        <Dialog.Popup
          data-testid="new-secret-dialog"
          className="fixed top-1/2 left-1/2 z-[70] w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-700 dark:bg-zinc-900"
        >
          <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-100">
            {t("common.secretActionLabel")}
          </Dialog.Title>
          <form className="mt-4 flex flex-col gap-3" onSubmit={(event) => void submit(event)} noValidate>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="new-secret-key">{t("secrets.editor.key")}</Label>
              <Input
                id="new-secret-key"
                spellCheck={false}
                autoComplete="off"
                value={key}
                disabled={busy}
                onChange={(e) => setKey(e.target.value)}
              />
            </div>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="new-secret-value">{t("secrets.editor.value")}</Label>
              <Input
                id="new-secret-value"
                type="password"
                autoComplete="new-password"
                value={value}
                disabled={busy}
                onChange={(e) => setValue(e.target.value)}
              />
            </div>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="new-secret-description">{t("common.description")}</Label>
              <Input
                id="new-secret-description"
                value={description}
                disabled={busy}
                onChange={(e) => setDescription(e.target.value)}
              />
            </div>
            <div className="mt-2 flex justify-end gap-2">
              <Button variant="outline" disabled={busy} onClick={close}>
                {t("common.cancel")}
              </Button>
              <Button type="submit" disabled={busy || !key.trim()}>
                {t("common.save")}
              </Button>
            </div>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
