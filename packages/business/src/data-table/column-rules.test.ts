import { describe, expect, it } from "vitest";
import {
  bodyCellClassName,
  columnStyle,
  headerCellClassName,
  tableMinWidth,
  widthToken,
  type DataTableColumnMeta,
} from "./column-meta";
import { chooseContent, queryErrorText } from "./content-choice";
import { defaultSearchText, filterRows, normaliseQuery } from "./search-text";
import { expectedViewHeight, firstRowAt, rowWindow } from "./virtual-rows";

describe("column width tokens", () => {
  it.each<[DataTableColumnMeta | undefined, string | undefined]>([
    [undefined, "7rem"],
    [{}, "7rem"],
    [{ width: "compact" }, "7rem"],
    [{ width: "actions" }, "10.5rem"],
    [{ width: "timestamp" }, "10rem"],
    [{ width: "primary" }, "clamp(14rem, 18vw, 18rem)"],
    [{ width: "reference" }, "clamp(14rem, 16vw, 18rem)"],
    [{ width: "secondary" }, "clamp(10rem, 14vw, 14rem)"],
    [{ width: "content" }, undefined],
    [{ width: "huge" as never }, "7rem"],
  ])("meta %j gives col width %s", (meta, width) => {
    expect(columnStyle(meta).width).toBe(width);
  });

  it("an unknown token counts as compact", () => {
    expect(widthToken({ width: "wide" as never })).toBe("compact");
  });
});

describe("table minimum width", () => {
  it.each([
    [1, "56rem"],
    [4, "56rem"],
    [5, "64rem"],
    [6, "64rem"],
    [7, "72rem"],
    [12, "72rem"],
  ])("%i visible columns: %s", (count, width) => {
    expect(tableMinWidth(count)).toBe(width);
  });
});

describe("column meta classes", () => {
  it.each<[string, DataTableColumnMeta, "header" | "body", RegExp, boolean]>([
    ["right alignment on headers", { align: "right" }, "header", /\btext-right\b/, true],
    ["right alignment on cells", { align: "right" }, "body", /\btext-right\b/, true],
    [
      "sticky header pinned right above body cells",
      { sticky: "right" },
      "header",
      /\bsticky\b.*\bright-0\b.*\bz-20\b/,
      true,
    ],
    ["sticky cell takes the row hover colour", { sticky: "right" }, "body", /group-hover\/row:bg-zinc-50/, true],
    ["muted tone", { tone: "muted" }, "body", /\btext-zinc-500\b/, true],
    ["no truncation keeps one line", {}, "body", /\bwhitespace-nowrap\b/, true],
    ["truncate leaves wrapping to the truncating cell", { truncate: true }, "body", /\bwhitespace-nowrap\b/, false],
    ["extra cell class", { cellClassName: "font-mono" }, "body", /\bfont-mono\b/, true],
    ["extra header class", { headerClassName: "font-mono" }, "header", /\bfont-mono\b/, true],
    ["plain columns are not sticky", {}, "body", /\bsticky\b/, false],
  ])("%s", (_name, meta, where, pattern, present) => {
    const classes = where === "header" ? headerCellClassName(meta) : bodyCellClassName(meta);
    expect(pattern.test(classes)).toBe(present);
  });
});

describe("default search text", () => {
  it.each<[string, unknown, string, boolean]>([
    ["finds nested strings", { a: { b: { c: "deep" } } }, "deep", true],
    ["finds numbers and booleans", { n: 42, ok: true }, "42 true", true],
    ["skips api_key", { name: "x", api_key: "hidden-value" }, "hidden-value", false],
    ["skips clientSecret", { clientSecret: "hidden-value" }, "hidden-value", false],
    ["skips access_token", { access_token: "hidden-value" }, "hidden-value", false],
    ["skips keys holding Password", { userPassword: "pw-value" }, "pw-value", false],
    ["skips nested credential objects", { auth: { private_key: { pem: "pem-value" } } }, "pem-value", false],
    ["stops below depth 4", { a: { b: { c: { d: { e: "too-deep" } } } } }, "too-deep", false],
    ["keeps depth 4", { a: { b: { c: { d: "at-four" } } } }, "at-four", true],
    ["walks arrays", { tags: ["alpha", "beta"] }, "beta", true],
  ])("%s", (_name, record, needle, found) => {
    expect(defaultSearchText(record).includes(needle)).toBe(found);
  });

  it("visits a shared object once and survives cycles", () => {
    const shared: Record<string, unknown> = { label: "shared" };
    shared.self = shared;
    expect(defaultSearchText({ a: shared, b: shared })).toBe("shared");
  });

  it("filters rows by the trimmed, lower-cased query", () => {
    const rows = [{ name: "Alpha" }, { name: "Beta" }, { name: "alphabet", api_key: "beta" }];
    expect(filterRows(rows, normaliseQuery("  ALPHA "))).toEqual([rows[0], rows[2]]);
    expect(filterRows(rows, normaliseQuery("beta"))).toEqual([rows[1]]);
    expect(filterRows(rows, normaliseQuery("   "))).toBe(rows);
    expect(filterRows(rows, "zzz", (row) => row.name)).toEqual([]);
  });

  it("lower-cases in the given locale", () => {
    expect(normaliseQuery("TITLE", "tr")).toBe("tıtle");
  });
});

describe("content choice", () => {
  it.each<[string, Parameters<typeof chooseContent>[0], string]>([
    [
      "error wins over everything",
      { queryState: { isError: true, isLoading: true }, hasState: true, rowCount: 3 },
      "error",
    ],
    ["loading without a state", { queryState: { isLoading: true }, hasState: false, rowCount: 0 }, "loading"],
    ["pending without a state", { queryState: { isPending: true }, hasState: false, rowCount: 0 }, "loading"],
    ["loading with the page's state", { queryState: { isLoading: true }, hasState: true, rowCount: 0 }, "state"],
    ["page state over rows", { hasState: true, rowCount: 5 }, "state"],
    ["no rows", { queryState: {}, hasState: false, rowCount: 0 }, "empty"],
    ["rows", { hasState: false, rowCount: 1 }, "table"],
  ])("%s", (_name, input, choice) => {
    expect(chooseContent(input)).toBe(choice);
  });

  it.each<[unknown, string]>([
    [new Error("  boom  "), "boom"],
    [new Error(""), ""],
    ["  text  ", "text"],
    [null, ""],
    [{ code: 1 }, ""],
  ])("error text of %o is %j", (error, text) => {
    expect(queryErrorText(error)).toBe(text);
  });
});

describe("row window", () => {
  it.each([
    ["top of a long list", { count: 10_000, rowHeight: 40, scrollTop: 0, viewportHeight: 400, overscan: 5 }, 0, 16],
    ["middle", { count: 10_000, rowHeight: 40, scrollTop: 4000, viewportHeight: 400, overscan: 5 }, 95, 116],
    ["end", { count: 100, rowHeight: 40, scrollTop: 3800, viewportHeight: 400, overscan: 5 }, 90, 100],
    ["scrolled past the end", { count: 10, rowHeight: 40, scrollTop: 99999, viewportHeight: 400, overscan: 2 }, 7, 10],
    ["empty", { count: 0, rowHeight: 40, scrollTop: 0, viewportHeight: 400, overscan: 5 }, 0, 0],
  ])("%s", (_name, input, start, end) => {
    const window = rowWindow(input);
    expect([window.start, window.end]).toEqual([start, end]);
    expect(window.paddingTop + window.paddingBottom + (window.end - window.start) * input.rowHeight).toBe(
      input.count * input.rowHeight,
    );
  });
});

describe("view before it is measured", () => {
  it.each([
    ["70vh", 900, 630],
    [" 50.5vh ", 1000, 505],
    ["480px", 900, 480],
    ["calc(100vh - 10rem)", 900, 900],
    ["20rem", 700, 700],
    ["", 800, 800],
  ])("maximum height %j in a %i px window is %i px", (maxHeight, windowHeight, height) => {
    expect(expectedViewHeight(maxHeight, windowHeight)).toBe(height);
  });

  it.each([
    [0, 44, 0],
    [43.9, 44, 0],
    [44, 44, 1],
    [-20, 44, 0],
    [500, 0, 0],
  ])("scrolled %d px with %i px rows starts at row %i", (scrollTop, rowHeight, first) => {
    expect(firstRowAt(scrollTop, rowHeight)).toBe(first);
  });
});
