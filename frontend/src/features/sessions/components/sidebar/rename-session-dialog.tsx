// Renaming a session: one field prefilled with the name; blank and over-long titles are refused
// before any call, a second save while one runs is ignored, a failure stays under the field.
import { useEffect, useRef, useState } from "react";
import { Loader2 } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { Input } from "@orvane/business/ui/input";
import { Label } from "@orvane/business/ui/label";
import { sessionNameError, useRenameSession } from "../../api/rename-session";
import type { SessionRecord } from "../../model/session-record";
import { DialogShell } from "./dialog-shell";

export function RenameSessionDialog({ session, onClose }: { session: SessionRecord | null; onClose: () => void }) {
  const { t } = useConsoleLocale();
  const rename = useRenameSession();
  const [name, setName] = useState("");
  const [error, setError] = useState("");
  const running = useRef(false);

  useEffect(() => {
    if (session) {
      setName(session.name);
      setError("");
      rename.reset();
    }
    // A new target starts a new form.
  }, [session]);

  const save = async () => {
    if (!session || running.current) return;
    const problem = sessionNameError(name);
    if (problem) {
      setError(t(problem));
      return;
    }
    running.current = true;
    try {
      await rename.mutateAsync({ sessionId: session.id, name });
      onClose();
    } catch (failure) {
      setError((failure as Error)?.message || t("sessionList.renameFailed"));
    } finally {
      running.current = false;
    }
  };

  return (
    <DialogShell
      open={session !== null}
      onOpenChange={(open) => !open && !rename.isPending && onClose()}
      title={t("sessionList.renameDialogTitle")}
      description={t("sessionList.renameDialogDescription")}
      testId="rename-session-dialog"
      footer={
        <>
          <Button variant="outline" onClick={onClose} disabled={rename.isPending}>
            {t("common.cancel")}
          </Button>
          <Button onClick={() => void save()} disabled={!name.trim() || rename.isPending}>
            {rename.isPending && <Loader2 className="animate-spin" aria-hidden />}
            {t("common.save")}
          </Button>
        </>
      }
    >
      <form
        className="flex flex-col gap-1.5"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <Label htmlFor="rename-session-name">{t("sessionList.renameNameLabel")}</Label>
        <Input
          id="rename-session-name"
          value={name}
          autoFocus
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? "rename-session-error" : undefined}
          onChange={(event) => {
            setName(event.target.value);
            setError("");
          }}
        />
        {error && (
          <p id="rename-session-error" role="alert" className="text-xs break-words text-red-600 dark:text-red-400">
            {error}
          </p>
        )}
      </form>
    </DialogShell>
  );
}
