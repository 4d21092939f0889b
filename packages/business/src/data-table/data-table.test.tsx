import type { ColumnDef } from "@tanstack/react-table";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DataTable, type DataTableProps } from "./data-table";
import { TruncatingCell } from "./truncating-cell";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Item {
  id: string;
  name: string;
  note?: string | null;
  api_key?: string;
}

const items: Item[] = [
  { id: "a", name: "Alpha", note: "first" },
  { id: "b", name: "Beta", note: "", api_key: "needle" },
  { id: "c", name: "Gamma", note: null },
];

function columnsOf(count: number): ColumnDef<Item>[] {
  const columns: ColumnDef<Item>[] = [
    { accessorKey: "name", header: "Name", meta: { width: "primary" } },
    { accessorKey: "note", header: "Note", meta: { width: "content" } },
  ];
  for (let i = columns.length; i < count; i += 1)
    columns.push({ id: `extra${i}`, header: `X${i}`, cell: () => `x${i}` });
  return columns;
}

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function draw(props: Partial<DataTableProps<Item>>) {
  act(() => {
    root.render(
      <DataTable<Item> ariaLabel="items" columns={columnsOf(2)} data={items} getRowId={(item) => item.id} {...props} />,
    );
  });
}

const rowIds = () => [...container.querySelectorAll("tbody tr[data-item]")].map((row) => row.getAttribute("data-item"));
const rowProps = (item: Item) => ({ "data-item": item.id });

function typeSearch(text: string) {
  const input = container.querySelector<HTMLInputElement>('input[type="search"]')!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("data table", () => {
  it("filters locally, never by a credential key, and not at all in remote mode", () => {
    draw({ getRowProps: rowProps });
    expect(rowIds()).toEqual(["a", "b", "c"]);
    typeSearch("  BETA ");
    expect(rowIds()).toEqual(["b"]);
    typeSearch("needle");
    expect(container.querySelector('[data-slot="data-table"]')?.getAttribute("data-content")).toBe("empty");

    const onValueChange = vi.fn();
    draw({ getRowProps: rowProps, search: { mode: "remote", value: "alpha", onValueChange } });
    expect(rowIds()).toEqual(["a", "b", "c"]);
    typeSearch("gamma");
    expect(onValueChange).toHaveBeenCalledWith("gamma");
    expect(rowIds()).toEqual(["a", "b", "c"]);
  });

  it("clears the search with its clear button", () => {
    draw({ getRowProps: rowProps });
    typeSearch("gamma");
    expect(rowIds()).toEqual(["c"]);
    act(() => container.querySelector<HTMLButtonElement>('button[aria-label="common.clearSearch"]')!.click());
    expect(rowIds()).toEqual(["a", "b", "c"]);
  });

  it("shows the page's state while loading, else its own loading state", () => {
    draw({ queryState: { isLoading: true }, state: <p data-testid="page-state">page loading</p> });
    expect(container.querySelector('[data-testid="page-state"]')).not.toBeNull();
    expect(container.querySelector("table")).toBeNull();
    draw({ queryState: { isPending: true } });
    expect(container.textContent).toContain("common.reading");
  });

  it("shows the error state with a refresh that refetches", () => {
    const refetch = vi.fn();
    draw({ queryState: { isError: true, error: new Error(" server down "), refetch } });
    expect(container.textContent).toContain("common.readFailed");
    expect(container.textContent).toContain("server down");
    const button = [...container.querySelectorAll("button")].find((b) => b.textContent === "common.refresh")!;
    act(() => button.click());
    expect(refetch).toHaveBeenCalledTimes(1);
    draw({ queryState: { isError: true, error: {} } });
    expect(container.textContent).toContain("common.tryAgainLater");
    expect([...container.querySelectorAll("button")].some((b) => b.textContent === "common.refresh")).toBe(false);
  });

  it("shows a muted dash for empty cells", () => {
    draw({ getRowProps: rowProps });
    const notes = [...container.querySelectorAll("tbody tr")].map((row) => row.querySelectorAll("td")[1].textContent);
    expect(notes).toEqual(["first", "-", "-"]);
  });

  it.each([
    [6, "64rem"],
    [7, "72rem"],
  ])("with %i visible columns is at least %s wide", (count, width) => {
    draw({ columns: columnsOf(count) });
    expect(container.querySelector("table")!.style.minWidth).toBe(width);
    expect(container.querySelectorAll("col")).toHaveLength(count);
  });

  it("draws only the rows in view for virtual rows", () => {
    const many = Array.from({ length: 10_000 }, (_, i) => ({ id: String(i), name: `row ${i}` }));
    act(() => {
      root.render(
        <DataTable<Item>
          ariaLabel="many"
          columns={columnsOf(2)}
          data={many}
          getRowId={(item) => item.id}
          virtualRows={{ rowHeight: 40, overscan: 4 }}
        />,
      );
    });
    const drawn = container.querySelectorAll('tbody tr[data-slot="data-table-row"]').length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(60);
  });

  it("draws the rows at the scroll position, numbered in the whole list, and follows a resize", () => {
    const observed: { callback: ResizeObserverCallback; targets: Element[] }[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        targets: Element[] = [];
        constructor(callback: ResizeObserverCallback) {
          observed.push({ callback, targets: this.targets });
        }
        observe(target: Element) {
          this.targets.push(target);
        }
        unobserve() {}
        disconnect() {}
      },
    );
    try {
      const many = Array.from({ length: 10_000 }, (_, i) => ({ id: String(i), name: `row ${i}` }));
      act(() => {
        root.render(
          <DataTable<Item>
            ariaLabel="many"
            columns={columnsOf(2)}
            data={many}
            getRowId={(item) => item.id}
            getRowProps={rowProps}
            search={false}
            virtualRows={{ rowHeight: 40, overscan: 2, maxHeight: "400px" }}
          />,
        );
      });
      // 400 px hold ten rows: 11 from the top plus the overscan below.
      expect(rowIds()).toEqual(Array.from({ length: 13 }, (_, i) => String(i)));
      const scroller = container.querySelector<HTMLElement>('[data-slot="data-table-scroll"]')!;
      scroller.scrollTop = 4000;
      act(() => scroller.dispatchEvent(new Event("scroll")));
      expect(rowIds()).toEqual(Array.from({ length: 15 }, (_, i) => String(98 + i)));
      const first = container.querySelector('tbody tr[data-slot="data-table-row"]')!;
      expect(first.getAttribute("aria-rowindex")).toBe("100");
      expect(container.querySelector("table")!.getAttribute("aria-rowcount")).toBe("10001");

      // The scroller turns out to hold 200 px: the observer's report shrinks the window.
      vi.spyOn(scroller, "clientHeight", "get").mockReturnValue(200);
      const observer = observed.find((o) => o.targets.includes(scroller))!;
      act(() => observer.callback([{ target: scroller } as unknown as ResizeObserverEntry], {} as ResizeObserver));
      expect(rowIds()).toEqual(Array.from({ length: 10 }, (_, i) => String(98 + i)));
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("truncating cell", () => {
  function drawCell(scrollWidth: number, clientWidth: number) {
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockReturnValue(scrollWidth);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(clientWidth);
    act(() => root.render(<TruncatingCell>some long text</TruncatingCell>));
    const cell = container.querySelector<HTMLElement>('[data-slot="truncating-cell"]')!;
    act(() => cell.dispatchEvent(new FocusEvent("focusin", { bubbles: true })));
    return cell;
  }

  it("that fits is not focusable and has no tooltip", () => {
    const cell = drawCell(100, 100);
    expect(cell.tabIndex).toBe(-1);
    expect(cell.hasAttribute("tabindex")).toBe(false);
    expect(document.querySelector('[role="tooltip"]')).toBeNull();
  });

  it("is measured by the size observer after layout, not while it is drawn", () => {
    let report: ResizeObserverCallback | null = null;
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: ResizeObserverCallback) {
          report = callback;
        }
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    try {
      const width = vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockReturnValue(300);
      vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(100);
      act(() => root.render(<TruncatingCell>some long text</TruncatingCell>));
      const cell = container.querySelector<HTMLElement>('[data-slot="truncating-cell"]')!;
      expect(width).not.toHaveBeenCalled();
      expect(cell.hasAttribute("data-overflowing")).toBe(false);
      act(() => report!([{ target: cell } as unknown as ResizeObserverEntry], {} as ResizeObserver));
      expect(cell.getAttribute("data-overflowing")).toBe("true");
      expect(cell.getAttribute("tabindex")).toBe("0");
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("that overflows is focusable and shows its full text on focus", () => {
    const cell = drawCell(300, 100);
    expect(cell.getAttribute("tabindex")).toBe("0");
    expect(document.querySelector('[role="tooltip"]')?.textContent).toBe("some long text");
    act(() => cell.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(document.querySelector('[role="tooltip"]')).toBeNull();
  });
});
