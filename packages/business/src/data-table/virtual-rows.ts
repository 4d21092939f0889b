// The window of rows a long list draws: the rows in view plus an overscan each side.

export interface RowWindow {
  start: number;
  end: number;
  paddingTop: number;
  paddingBottom: number;
}

export function rowWindow(input: {
  count: number;
  rowHeight: number;
  scrollTop: number;
  viewportHeight: number;
  overscan: number;
}): RowWindow {
  const { count, rowHeight, overscan } = input;
  if (count <= 0 || rowHeight <= 0) return { start: 0, end: 0, paddingTop: 0, paddingBottom: 0 };
  const scrollTop = Math.max(0, input.scrollTop);
  const first = Math.min(count - 1, Math.floor(scrollTop / rowHeight));
  const visible = Math.ceil(Math.max(0, input.viewportHeight) / rowHeight) + 1;
  const start = Math.max(0, first - overscan);
  const end = Math.min(count, first + visible + overscan);
  return { start, end, paddingTop: start * rowHeight, paddingBottom: (count - end) * rowHeight };
}

/**
 * The scroller's height before it has been measured, from its maximum height when that is given
 * in `vh` or `px` (a long list fills it), else the window's height. Drawing the first frame for
 * this height spares a measurement that would force a layout while the table renders.
 */
export function expectedViewHeight(maxHeight: string, windowHeight: number): number {
  const match = /^\s*(\d+(?:\.\d+)?)(vh|px)\s*$/.exec(maxHeight);
  if (!match) return windowHeight;
  const value = Number(match[1]);
  return match[2] === "vh" ? (windowHeight * value) / 100 : value;
}

/** The first row in view for a scroll offset; the row window changes only when this does. */
export function firstRowAt(scrollTop: number, rowHeight: number): number {
  return rowHeight > 0 ? Math.max(0, Math.floor(scrollTop / rowHeight)) : 0;
}
