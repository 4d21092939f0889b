// The read-only spreadsheet grid (RevoGrid web component), loaded on first use.
import { defineCustomElements } from "@revolist/revogrid/loader";
import { useEffect, useMemo, useRef } from "react";
import { spreadsheetColumnName } from "../model/display-kind";

let defined: Promise<unknown> | null = null;

type GridElement = HTMLElement & {
  columns: unknown;
  source: unknown;
  readonly: boolean;
  resize: boolean;
  theme: string;
};

export default function RevoSheetGrid({
  rows,
  columnCount,
  dark,
}: {
  rows: string[][];
  columnCount: number;
  dark: boolean;
}) {
  const host = useRef<HTMLDivElement>(null);
  const grid = useRef<GridElement | null>(null);
  const columns = useMemo(
    () =>
      Array.from({ length: columnCount }, (_, index) => ({
        prop: `c${index}`,
        name: spreadsheetColumnName(index),
        size: 140,
      })),
    [columnCount],
  );
  const source = useMemo(
    () =>
      rows.map((row) => {
        const item: Record<string, string> = {};
        row.forEach((cell, index) => (item[`c${index}`] = cell));
        return item;
      }),
    [rows],
  );

  useEffect(() => {
    let alive = true;
    if (!defined) {
      defineCustomElements();
      defined = customElements.whenDefined("revo-grid");
    }
    void defined.then(() => {
      if (!alive || !host.current || grid.current) return;
      const element = document.createElement("revo-grid") as GridElement;
      element.setAttribute("data-testid", "file-preview-grid");
      element.style.height = "100%";
      host.current.append(element);
      grid.current = element;
      element.readonly = true;
      element.resize = true;
      element.theme = dark ? "darkCompact" : "compact";
      element.columns = columns;
      element.source = source;
    });
    return () => {
      alive = false;
    };
    // The element is made once; later changes go through the effects below.
  }, []);

  useEffect(() => {
    if (grid.current) grid.current.columns = columns;
  }, [columns]);
  useEffect(() => {
    if (grid.current) grid.current.source = source;
  }, [source]);
  useEffect(() => {
    if (grid.current) grid.current.theme = dark ? "darkCompact" : "compact";
  }, [dark]);

  return <div ref={host} className="h-[55vh] min-h-60 w-full" />;
}
