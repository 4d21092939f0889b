import { Dialog } from "@base-ui/react/dialog";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useBlocker } from "react-router";
import { Button } from "../../../ui/button";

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
    <Dialog.Root
      open={open}
      onOpenChange={(next) => (!next && !saving && blocker.state === "blocked" ? blocker.reset() : undefined)}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="unsaved-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(92vw,30rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
            {t("common.unsavedChanges")}
          </Dialog.Title>
          <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">{description}</Dialog.Description>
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
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
