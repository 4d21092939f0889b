// A scrolling list of fixed-height rows that draws only the rows in view plus an overscan, and says
// when the end comes within 48 px.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { rowWindow } from "@orvane/business/data-table/virtual-rows";

export const SIDEBAR_ROW_HEIGHT = 32;
export const SIDEBAR_OVERSCAN = 6;
const NEAR_END_PX = 48;

export function VirtualRows({
  count,
  rowKey,
  renderRow,
  onNearEnd,
  label,
  footer,
}: {
  count: number;
  rowKey: (index: number) => string;
  renderRow: (index: number) => ReactNode;
  onNearEnd?: () => void;
  label: string;
  footer?: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600 });

  useLayoutEffect(() => {
    const node = ref.current;
    if (!node) return;
    const measure = () => setView({ top: node.scrollTop, height: node.clientHeight || 600 });
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(node);
    return () => observer?.disconnect();
  }, []);

  // A list shorter than its view has its end in view: ask for more at once.
  const nearEnd = useRef(onNearEnd);
  nearEnd.current = onNearEnd;
  useEffect(() => {
    const node = ref.current;
    if (node && node.scrollHeight - node.scrollTop - node.clientHeight <= NEAR_END_PX) nearEnd.current?.();
  }, [count, view]);

  const win = rowWindow({
    count,
    rowHeight: SIDEBAR_ROW_HEIGHT,
    scrollTop: view.top,
    viewportHeight: view.height,
    overscan: SIDEBAR_OVERSCAN,
  });
  const rows: ReactNode[] = [];
  for (let index = win.start; index < win.end; index += 1) {
    rows.push(
      <div key={rowKey(index)} role="listitem" style={{ height: SIDEBAR_ROW_HEIGHT }}>
        {renderRow(index)}
      </div>,
    );
  }
  return (
    <div
      ref={ref}
      data-slot="session-sidebar-scroller"
      className="min-h-0 flex-1 overflow-y-auto px-2 pb-2"
      onScroll={(event) => {
        const node = event.currentTarget;
        setView({ top: node.scrollTop, height: node.clientHeight || 600 });
      }}
    >
      <div role="list" aria-label={label} data-row-count={count}>
        <div style={{ height: win.paddingTop }} aria-hidden />
        {rows}
        <div style={{ height: win.paddingBottom }} aria-hidden />
      </div>
      {footer}
    </div>
  );
}
