import { useEffect, useState } from "react";
import { Dialog } from "@base-ui/react/dialog";
import { Tooltip } from "@base-ui/react/tooltip";
import { CircleArrowUp, LoaderCircle } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button, buttonClassName } from "@orvane/business/ui/button";
import { ErrorAlert } from "@orvane/business/ui/error-alert";
import { getClientUpdateInfo, startClientUpdate, type ClientUpdateInfo } from "../../desktop-runtime/desktop-runtime";

export const UPDATE_CHECK_INTERVAL_MS = 3_600_000;

/** Offers the client update the host reports; each mounted copy checks on its own. */
export function UpdateNotice() {
  const { t } = useConsoleLocale();
  const [info, setInfo] = useState<ClientUpdateInfo | null>(null);
  const [open, setOpen] = useState(false);
  const [error, setError] = useState("");
  const [running, setRunning] = useState(false);

  useEffect(() => {
    let mounted = true;
    const check = () => {
      getClientUpdateInfo().then(
        (answer) => {
          if (mounted && answer) setInfo(answer);
        },
        () => {
          // a failed check keeps the last answer
        },
      );
    };
    check();
    const timer = window.setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      mounted = false;
      window.clearInterval(timer);
    };
  }, []);

  if (!info?.update_available) return null;

  async function upgrade() {
    setError("");
    setRunning(true);
    try {
      await startClientUpdate();
      // On success the host closes the window shortly; the dialog stays open.
    } catch (cause) {
      setError(cause instanceof Error ? cause.message : t("common.clientUpdateFailed"));
    } finally {
      setRunning(false);
    }
  }

  const available = t("common.clientUpdateAvailable", { version: info.latest_version });

  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (!running) setOpen(next);
      }}
    >
      <Tooltip.Root>
        <Tooltip.Trigger
          render={
            <Dialog.Trigger
              aria-label={available}
              data-testid="client-update-notice"
              className={buttonClassName("ghost", "sm", "window-no-drag w-full justify-start")}
            />
          }
        >
          <span className="relative">
            <CircleArrowUp aria-hidden />
            <span className="absolute -top-0.5 -right-0.5 size-2 rounded-full bg-red-500 ring-2 ring-white dark:ring-zinc-900" />
          </span>
          {t("common.clientUpdate")}
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Positioner side="right" sideOffset={8} className="z-50">
            <Tooltip.Popup className="rounded-md bg-zinc-900 px-2 py-1 text-xs text-white shadow-md dark:bg-zinc-100 dark:text-zinc-900">
              {available}
            </Tooltip.Popup>
          </Tooltip.Positioner>
        </Tooltip.Portal>
      </Tooltip.Root>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40 transition-opacity data-[ending-style]:opacity-0 data-[starting-style]:opacity-0" />
        <Dialog.Popup className="fixed top-1/2 left-1/2 z-50 w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-xl border border-zinc-200 bg-white p-6 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-900">
          <div className="flex gap-4">
            <div className="flex size-10 shrink-0 items-center justify-center rounded-full bg-zinc-100 text-zinc-700 dark:bg-zinc-800 dark:text-zinc-200">
              <CircleArrowUp aria-hidden className="size-5" />
            </div>
            <div className="flex min-w-0 flex-1 flex-col gap-2">
              <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
                {t("common.clientUpdateTitle")}
              </Dialog.Title>
              <Dialog.Description className="text-sm text-zinc-600 dark:text-zinc-400">
                {t("common.clientUpdateDescription", {
                  currentVersion: info.current_version,
                  latestVersion: info.latest_version,
                })}
              </Dialog.Description>
              {error ? <ErrorAlert>{error}</ErrorAlert> : null}
            </div>
          </div>
          <div className="mt-6 flex justify-end gap-2">
            <Button variant="outline" disabled={running} onClick={() => setOpen(false)}>
              {t("common.cancel")}
            </Button>
            <Button disabled={running} onClick={() => void upgrade()}>
              {running ? <LoaderCircle aria-hidden className="animate-spin" /> : null}
              {running ? t("common.clientUpdating") : t("common.clientUpdateAction")}
            </Button>
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
