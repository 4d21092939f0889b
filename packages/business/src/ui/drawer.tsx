// The side drawer: a modal panel along the window's right edge with a title row (title, a line of
// description, a close button), then its content: a scrolling body and, where it has actions, a
// footer (both may sit inside a form).
import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import type { HTMLAttributes, ReactNode } from "react";
import { Button } from "./button";
import { cn } from "./cn";
import { cva } from "./variants";

const drawerPanel = cva(
  "fixed top-0 right-0 z-40 flex h-full flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950",
  {
    variants: { size: { md: "w-[min(100vw,36rem)]", lg: "w-[min(100vw,48rem)]" } },
    defaultVariants: { size: "md" },
  },
);

export interface DrawerProps {
  open: boolean;
  onOpenChange: (open: boolean, details: Dialog.Root.ChangeEventDetails) => void;
  title: ReactNode;
  description?: ReactNode;
  /** the close button's accessible name */
  closeLabel: string;
  size?: "md" | "lg";
  className?: string;
  "data-testid"?: string;
  children: ReactNode;
}

export function Drawer({
  open,
  onOpenChange,
  title,
  description,
  closeLabel,
  size,
  className,
  children,
  ...rest
}: DrawerProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup data-slot="drawer" className={drawerPanel({ size, className })} {...rest}>
          <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="truncate text-base font-semibold text-zinc-900 dark:text-zinc-50">
                {title}
              </Dialog.Title>
              {description ? (
                <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                  {description}
                </Dialog.Description>
              ) : null}
            </div>
            <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={closeLabel} />}>
              <X aria-hidden />
            </Dialog.Close>
          </header>
          {children}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** The drawer's scrolling body. */
export function DrawerBody({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div data-slot="drawer-body" className={cn("min-h-0 flex-1 overflow-auto px-5 py-4", className)} {...props} />;
}

/** The drawer's action row. */
export function DrawerFooter({ className, ...props }: HTMLAttributes<HTMLElement>) {
  return (
    <footer
      data-slot="drawer-footer"
      className={cn("flex justify-end gap-2 border-t border-zinc-200 px-5 py-3 dark:border-zinc-800", className)}
      {...props}
    />
  );
}
