import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "../ui/cn";
import { HoverTip } from "./hover-tip";
import { canObserveSize, observeSize } from "./size-observer";

/**
 * Content truncated to one line. Only when it overflows does the cell become
 * focusable and show the full content in a tooltip on pointer enter or focus.
 */
export function TruncatingCell({ children, className }: { children: ReactNode; className?: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [overflows, setOverflows] = useState(false);
  const [open, setOpen] = useState(false);

  const measure = useCallback(() => {
    const element = ref.current;
    if (!element) return;
    setOverflows(element.scrollWidth > element.clientWidth + 0.5);
  }, []);

  // The first measure comes from the size observer after the browser's layout; measuring here on
  // mount would force a layout in the middle of drawing the table. Changed content is measured at
  // once, as its size may stay the same.
  const measured = useRef(false);
  useLayoutEffect(() => {
    if (measured.current || !canObserveSize()) measure();
    measured.current = true;
  }, [measure, children]);

  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    if (canObserveSize()) return observeSize(element, measure);
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [measure]);

  const show = () => overflows && setOpen(true);
  const hide = () => setOpen(false);

  return (
    <>
      <span
        ref={ref}
        data-slot="truncating-cell"
        data-overflowing={overflows || undefined}
        tabIndex={overflows ? 0 : undefined}
        onPointerEnter={show}
        onPointerLeave={hide}
        onFocus={show}
        onBlur={hide}
        className={cn(
          "block min-w-0 truncate rounded-sm outline-none focus-visible:ring-2 focus-visible:ring-zinc-400",
          className,
        )}
      >
        {children}
      </span>
      {open && overflows ? (
        <HoverTip anchor={ref} wide>
          {children}
        </HoverTip>
      ) : null}
    </>
  );
}
