import { Dialog } from "@base-ui/react/dialog";
import { useQueryClient } from "@tanstack/react-query";
import { LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { Input, Label } from "../../../ui/input";
import { Textarea } from "../../../ui/textarea";
import { deleteSecret } from "../api/delete-secret";
import type { Secret } from "../api/secret-records";
import { invalidateSecrets, saveSecret } from "../api/save-secret";
import { secretSave } from "../model/secret-form";

export interface SecretEditDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** the secret being edited; none for a new one */
  secret?: Secret | null;
  allowDelete?: boolean;
  defaultKey?: string;
  defaultDescription?: string;
  modal?: boolean;
  /** keys already in use, so a new or renamed secret never overwrites another */
  existingKeys?: readonly string[];
  onSaved?: (key: string) => void;
  onDeleted?: () => void;
}

/**
 * Creates or edits one secret. The value field starts empty every time and is cleared after a save
 * and on close; the value lives only in this component's state and in the one request that sends it.
 */
export function SecretEditDialog(props: SecretEditDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const secret = props.secret ?? null;
  const [key, setKey] = useState("");
  const [value, setValue] = useState("");
  const [description, setDescription] = useState("");
  const [busy, setBusy] = useState(false);

  // Reset from the secret (or the defaults) whenever the dialog opens or the record reloads.
  useEffect(() => {
    if (!props.open) {
      setValue("");
      return;
    }
    setKey(secret ? secret.secret_key : (props.defaultKey ?? ""));
    setDescription(secret ? secret.description : (props.defaultDescription ?? ""));
    setValue("");
  }, [props.open, secret, props.defaultKey, props.defaultDescription]);

  const close = () => {
    setValue("");
    props.onOpenChange(false);
  };

  const save = async () => {
    const result = secretSave({ key, value, description }, secret ? secret.secret_key : null, props.existingKeys ?? []);
    if (!result.ok) {
      toast.error(t(result.error));
      return;
    }
    setBusy(true);
    try {
      let saved: Secret;
      try {
        saved = await saveSecret(result.body);
      } catch (error) {
        toast.error(shownErrorText(error, t("secrets.editor.failedSaveKeyError")));
        return;
      }
      if (result.renamedFrom !== null) {
        try {
          await deleteSecret(result.renamedFrom);
        } catch (error) {
          toast.error(
            `${t("secrets.editor.renameOldKeyNotDeletedError", { key: result.renamedFrom })} ${shownErrorText(error, t("secrets.editor.failedDeleteKeyError"))}`,
          );
          return;
        }
      }
      toast.success(t("secrets.editor.keySavedSuccess"));
      props.onSaved?.(saved.secret_key || result.body.secret_key);
      close();
    } finally {
      setBusy(false);
      void invalidateSecrets(client);
    }
  };

  const remove = async () => {
    if (!secret) return;
    setBusy(true);
    try {
      await deleteSecret(secret.secret_key);
      toast.success(t("secrets.editor.keyDeletedSuccess"));
      props.onDeleted?.();
      close();
    } catch (error) {
      toast.error(shownErrorText(error, t("secrets.editor.failedDeleteKeyError")));
    } finally {
      setBusy(false);
      void invalidateSecrets(client);
    }
  };

  const editing = secret !== null;
  return (
    <Dialog.Root
      open={props.open}
      modal={props.modal ?? true}
      onOpenChange={(open) => (busy && !open ? undefined : open ? props.onOpenChange(true) : close())}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="secret-edit-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(92vw,32rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold break-all text-zinc-900 dark:text-zinc-50">
              {editing ? secret.secret_key || t("secrets.editor.keyDetails") : t("common.secretActionLabel")}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {editing
                ? t("secrets.editor.keyUsageDescriptionKeyModified")
                : t("secrets.editor.createWorkspaceKeyInterfaceReturn")}
            </Dialog.Description>
          </div>
          <form
            className="flex flex-col gap-3"
            autoComplete="off"
            onSubmit={(event) => {
              event.preventDefault();
              void save();
            }}
          >
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="secret-key">{t("secrets.secretKeyLabel")}</Label>
              <Input
                id="secret-key"
                name="secret-key"
                value={key}
                onChange={(e) => setKey(e.target.value)}
                placeholder={t("secrets.editor.exampleOpenaiApiKeyPlaceholder")}
                spellCheck={false}
              />
            </div>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="secret-value">{t("secrets.editor.newValueLabel")}</Label>
              <Input
                id="secret-value"
                type="password"
                autoComplete="new-password"
                value={value}
                onChange={(e) => setValue(e.target.value)}
                placeholder={
                  editing
                    ? t("secrets.editor.leaveBlankRetainPlaceholder")
                    : t("secrets.editor.enterKeyPlaintextPlaceholder")
                }
              />
            </div>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="secret-description">{t("secrets.editor.instructionsColumn")}</Label>
              <Textarea
                id="secret-description"
                rows={4}
                value={description}
                onChange={(e) => setDescription(e.target.value)}
                placeholder={t("secrets.editor.explainWhatScenarioKeyPlaceholder")}
              />
            </div>
            <div className="flex justify-between gap-2 pt-1">
              {editing && props.allowDelete ? (
                <Button type="button" variant="destructive" disabled={busy} onClick={() => void remove()}>
                  {t("common.delete")}
                </Button>
              ) : (
                <Button type="button" variant="outline" disabled={busy} onClick={close}>
                  {t("common.cancel")}
                </Button>
              )}
              <Button type="submit" disabled={busy}>
                {busy ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {t("common.save")}
              </Button>
            </div>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
