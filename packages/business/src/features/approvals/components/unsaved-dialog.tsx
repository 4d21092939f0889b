import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useBlocker } from "react-router";
import { Button } from "../../../ui/button";
import { ConfirmDialog } from "../../../ui/confirm-dialog";

export interface UnsavedGuardProps {
  dirty: boolean;
  saving: boolean;
  description: string;
  /** saves; resolves true when the save worked */
  save: () => Promise<boolean>;
}

/** While dirty: the browser asks before closing or reloading, and navigation in the console waits for a choice. */
export function UnsavedGuard({ dirty, saving, description, save }: UnsavedGuardProps) {
  const { t } = useTranslation();
  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) => dirty && currentLocation.pathname !== nextLocation.pathname,
  );
  useEffect(() => {
    if (!dirty) return;
    const warn = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [dirty]);
  const open = blocker.state === "blocked";
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={(next) => (!next && blocker.state === "blocked" ? blocker.reset() : undefined)}
      testId="unsaved-dialog"
      size="md"
      busy={saving}
      title={t("common.unsavedChanges")}
      description={description}
      footer={
        <div className="flex flex-wrap justify-end gap-2">
          <Button variant="outline" disabled={saving} onClick={() => blocker.reset?.()}>
            {t("common.cancel")}
          </Button>
          <Button variant="outline" disabled={saving} onClick={() => blocker.proceed?.()}>
            {t("common.continueSaving")}
          </Button>
          <Button
            variant="destructive"
            disabled={saving}
            onClick={() => {
              void save().then((ok) => (ok ? blocker.proceed?.() : undefined));
            }}
          >
            {t("common.saveContinue")}
          </Button>
        </div>
      }
    />
  );
}
