import { useRef, useState, type ReactNode } from "react";
import { Button, type ButtonVariant } from "../ui/button";
import { cn } from "../ui/cn";
import { HoverTip } from "./hover-tip";

export interface RowActionButtonProps {
  /** Accessible name, native title and tooltip text. */
  label: string;
  icon: ReactNode;
  onClick: () => void;
  variant?: ButtonVariant;
  disabled?: boolean;
  className?: string;
}

/** An icon-only small button in a row's action cell. */
export function RowActionButton({
  label,
  icon,
  onClick,
  variant = "outline",
  disabled,
  className,
}: RowActionButtonProps) {
  const ref = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button
        ref={ref}
        data-slot="row-action-button"
        variant={variant}
        size="icon"
        aria-label={label}
        title={label}
        disabled={disabled}
        onClick={onClick}
        onPointerEnter={() => setOpen(true)}
        onPointerLeave={() => setOpen(false)}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        className={cn("size-7", className)}
      >
        {icon}
      </Button>
      {open ? <HoverTip anchor={ref}>{label}</HoverTip> : null}
    </>
  );
}

/** The right-aligned row of action buttons in an actions column. */
export function RowActions({ children }: { children: ReactNode }) {
  return <div className="flex items-center justify-end gap-1">{children}</div>;
}
