import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  confirmLabel: ReactNode;
  destructive?: boolean;
  busy?: boolean;
  onConfirm: () => void;
  testId?: string;
}

/** A small modal asking to confirm one action; closing is refused while the action runs. */
export function ConfirmDialog(props: ConfirmDialogProps) {
  const { t } = useTranslation();
  return (
    <Dialog.Root
      open={props.open}
      onOpenChange={(open) => (props.busy && !open ? undefined : props.onOpenChange(open))}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid={props.testId}
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(92vw,28rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {props.title}
            </Dialog.Title>
            {props.description ? (
              <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
                {props.description}
              </Dialog.Description>
            ) : null}
          </div>
          {props.children ? <div className="text-sm text-zinc-800 dark:text-zinc-200">{props.children}</div> : null}
          <div className="flex justify-end gap-2">
            <Button variant="outline" disabled={props.busy} onClick={() => props.onOpenChange(false)}>
              {t("common.cancel")}
            </Button>
            <Button
              variant={props.destructive ? "destructive" : "primary"}
              disabled={props.busy}
              onClick={props.onConfirm}
            >
              {props.busy ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
              {props.confirmLabel}
            </Button>
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
