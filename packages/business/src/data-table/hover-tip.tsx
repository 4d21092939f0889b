import { useLayoutEffect, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";

/** A small tooltip drawn below (or above, near the bottom edge) its anchor element. */
export function HoverTip({
  anchor,
  children,
  wide,
}: {
  anchor: RefObject<HTMLElement | null>;
  children: ReactNode;
  wide?: boolean;
}) {
  const [position, setPosition] = useState<{ left: number; top: number; above: boolean } | null>(null);
  useLayoutEffect(() => {
    const element = anchor.current;
    if (!element) return;
    const box = element.getBoundingClientRect();
    const above = box.bottom + 80 > window.innerHeight;
    setPosition({ left: box.left, top: above ? box.top - 6 : box.bottom + 6, above });
  }, [anchor]);
  if (!position) return null;
  return createPortal(
    <div
      role="tooltip"
      data-slot="data-table-tooltip"
      style={{ left: position.left, top: position.top, transform: position.above ? "translateY(-100%)" : undefined }}
      className={
        "pointer-events-none fixed z-50 rounded-md bg-zinc-900 px-2 py-1 text-xs text-white shadow-md dark:bg-zinc-100 dark:text-zinc-900 " +
        (wide ? "max-w-md whitespace-normal break-words" : "whitespace-nowrap")
      }
    >
      {children}
    </div>,
    document.body,
  );
}
