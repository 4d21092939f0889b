// The separator on the sidebar's right edge: drag it, or use Arrow Left and Arrow Right (16 px a
// step). The width stays while the page lives and is applied to the workspace as
// "--session-list-sidebar-width".
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { clampSidebarWidth, sidebarWidthBounds } from "../../model/session-list-groups";

const STEP = 16;
let keptWidth: number | null = null;

function apply(node: HTMLElement | null, width: number | null) {
  const layout = node?.closest<HTMLElement>(".workspace-layout");
  if (!layout) return;
  if (width === null) layout.style.removeProperty("--session-list-sidebar-width");
  else layout.style.setProperty("--session-list-sidebar-width", `${width}px`);
}

export function WidthHandle() {
  const { t } = useConsoleLocale();
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState<number | null>(keptWidth);
  const drag = useRef<{ x: number; width: number } | null>(null);

  useEffect(() => {
    keptWidth = width;
    apply(ref.current, width);
  }, [width]);

  const current = () =>
    width ?? ref.current?.closest<HTMLElement>(".workspace-sidebar-frame")?.getBoundingClientRect().width ?? 320;
  const change = (next: number) => setWidth(clampSidebarWidth(next, window.innerWidth));

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    change(current() + (event.key === "ArrowRight" ? STEP : -STEP));
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, width: current() };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (drag.current) change(drag.current.width + event.clientX - drag.current.x);
  };
  const bounds = sidebarWidthBounds(typeof window === "undefined" ? 1280 : window.innerWidth);
  return (
    <div
      ref={ref}
      role="separator"
      aria-orientation="vertical"
      aria-label={t("sessions.list.resize")}
      aria-valuemin={bounds.min}
      aria-valuemax={bounds.max}
      aria-valuenow={Math.round(width ?? current())}
      tabIndex={0}
      data-slot="session-sidebar-resize"
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={() => (drag.current = null)}
      onPointerCancel={() => (drag.current = null)}
      className="window-no-drag absolute inset-y-0 right-0 z-10 w-1.5 cursor-col-resize hover:bg-zinc-300/70 focus-visible:bg-zinc-400/70 focus-visible:outline-none dark:hover:bg-zinc-700"
    />
  );
}
