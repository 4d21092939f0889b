// The centred modal dialog: a title, a line of description, its content and a footer row, by
// default a cancel and a confirm button. Closing is refused while `busy`; the confirm button then
// shows a spinner.
import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "./button";
import { cn } from "./cn";
import { cva } from "./variants";

const dialogPopup = cva(
  "fixed top-1/2 left-1/2 z-50 flex -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950",
  {
    variants: {
      size: {
        sm: "w-[min(92vw,28rem)]",
        md: "max-h-[92vh] w-[min(92vw,30rem)] overflow-auto",
        lg: "max-h-[92vh] w-[min(94vw,44rem)] overflow-auto",
      },
    },
    defaultVariants: { size: "sm" },
  },
);

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  /** the confirm button's text (not needed when `footer` replaces the buttons) */
  confirmLabel?: ReactNode;
  /** the cancel button's text; "common.cancel" by default */
  cancelLabel?: ReactNode;
  destructive?: boolean;
  busy?: boolean;
  /** keeps the confirm button disabled besides while busy */
  confirmDisabled?: boolean;
  onConfirm?: () => void;
  /** replaces the cancel and confirm buttons */
  footer?: ReactNode;
  size?: "sm" | "md" | "lg";
  className?: string;
  testId?: string;
}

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
          data-slot="confirm-dialog"
          data-testid={props.testId}
          className={cn(dialogPopup({ size: props.size }), props.className)}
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
          {props.children}
          <div className="flex justify-end gap-2">
            {props.footer ?? (
              <>
                <Button variant="outline" disabled={props.busy} onClick={() => props.onOpenChange(false)}>
                  {props.cancelLabel ?? t("common.cancel")}
                </Button>
                <Button
                  variant={props.destructive ? "destructive" : "primary"}
                  disabled={props.busy || props.confirmDisabled}
                  onClick={props.onConfirm}
                >
                  {props.busy ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                  {props.confirmLabel}
                </Button>
              </>
            )}
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
