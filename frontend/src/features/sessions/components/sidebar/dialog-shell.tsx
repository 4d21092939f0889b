// The centred modal the session list's dialogs share: title, description, body and buttons.
import { Dialog } from "@base-ui/react/dialog";
import type { ReactNode } from "react";
import { cn } from "@orvane/business/ui/cn";

export function DialogShell({
  open,
  onOpenChange,
  title,
  description,
  children,
  footer,
  className,
  testId,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  footer: ReactNode;
  className?: string;
  testId?: string;
}) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid={testId}
          className={cn(
            "fixed top-1/2 left-1/2 z-50 flex max-h-[90vh] w-[min(92vw,28rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 text-zinc-900 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950 dark:text-zinc-100",
            className,
          )}
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold break-words">{title}</Dialog.Title>
            {description ? (
              <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
                {description}
              </Dialog.Description>
            ) : null}
          </div>
          {children}
          <div className="flex justify-end gap-2">{footer}</div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
