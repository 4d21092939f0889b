import { Dialog } from "@base-ui/react/dialog";
import type { ReactNode } from "react";

/** The centred dialog frame of this page's dialogs; closing is refused while `busy`. */
export function Modal(props: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  busy?: boolean;
  testId?: string;
  wide?: boolean;
  children: ReactNode;
  footer: ReactNode;
}) {
  return (
    <Dialog.Root
      open={props.open}
      onOpenChange={(open) => (props.busy && !open ? undefined : props.onOpenChange(open))}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid={props.testId}
          className={
            "fixed top-1/2 left-1/2 z-50 flex max-h-[92vh] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 overflow-auto rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950 " +
            (props.wide ? "w-[min(94vw,44rem)]" : "w-[min(92vw,30rem)]")
          }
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
          <div className="flex justify-end gap-2">{props.footer}</div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
