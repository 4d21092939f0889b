import { afterEach, describe, expect, it, vi } from "vitest";
import { downloadNameFallback, fileNameFromContentDisposition, saveBytes, saveText } from "./file-download";

describe("download file name", () => {
  it.each([
    [
      "both names: the extended UTF-8 one wins",
      `attachment; filename="report.txt"; filename*=UTF-8''%E6%8A%A5%E5%91%8A.txt`,
      "报告.txt",
    ],
    ["extended first", `attachment; filename*=utf-8'en'a%20b.md; filename=x`, "a b.md"],
    ["quoted with escapes", `attachment; filename="a \\"quoted\\" \\\\ name.txt"`, `a "quoted" \\ name.txt`],
    ["unquoted", "attachment; filename=plain.csv", "plain.csv"],
    [
      "another charset falls back to the plain name",
      `attachment; filename*=iso-8859-1'en'%E9.txt; filename="e.txt"`,
      "e.txt",
    ],
    ["broken percent encoding falls back", `attachment; filename*=UTF-8''%E6%8A; filename=ok.txt`, "ok.txt"],
    ["blank name", `attachment; filename="  "`, "fallback.bin"],
    ["no header", null, "fallback.bin"],
    ["trimmed", `attachment; filename=" spaced.txt "`, "spaced.txt"],
  ])("%s", (_, header, expected) => {
    expect(fileNameFromContentDisposition(header, "fallback.bin")).toBe(expected);
  });

  it.each([
    ["uploads/a/b.txt", "b.txt"],
    ["uploads/dir/", "dir"],
    ["", "download"],
  ])("fallback for %j is %s", (path, name) => expect(downloadNameFallback(path)).toBe(name));
});

describe("saving", () => {
  afterEach(() => vi.useRealTimers());

  it("clicks a hidden download link and revokes the object URL 30 s later", () => {
    vi.useFakeTimers();
    const create = vi.fn(() => "blob:x");
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const clicks: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this);
    });
    expect(saveBytes(new Blob(["x"]), "a.txt")).toBe(true);
    expect(clicks.map((a) => [a.download, a.rel, a.getAttribute("href")])).toEqual([["a.txt", "noopener", "blob:x"]]);
    expect(document.querySelectorAll("a")).toHaveLength(0);
    vi.advanceTimersByTime(29_999);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith("blob:x");
  });

  it("reports false without object URLs and uses a data URL for short text", () => {
    Object.assign(URL, { createObjectURL: undefined });
    expect(saveBytes(new Blob(["x"]), "a.txt")).toBe(false);
    const hrefs: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      hrefs.push(this.getAttribute("href") ?? "");
    });
    expect(saveText("a b", "n.txt")).toBe(true);
    expect(hrefs).toEqual(["data:text/plain;charset=utf-8,a%20b"]);
    expect(saveText("x".repeat(300 * 1024), "big.txt")).toBe(false);
  });
});
