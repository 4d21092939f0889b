import { describe, expect, it } from "vitest";
import { ConsoleApiError } from "../../../api/console-api-error";
import { explicitPublication, normalisePreviewPath, publicationForFile, publishedPageURL } from "./preview-path";

// The dictionaries are not loaded here, so an error's message is its translation key.
function failure(run: () => unknown): { message: string; status: number; kind: string } | null {
  try {
    run();
    return null;
  } catch (error) {
    expect(error).toBeInstanceOf(ConsoleApiError);
    const e = error as ConsoleApiError;
    return { message: e.message, status: e.status, kind: e.kind };
  }
}

describe("preview path rules", () => {
  it.each([
    ["  a/b.html ", false, "a/b.html"],
    ["\\docs\\a.html", false, "docs/a.html"],
    ["//x/./y//z.html", false, "x/y/z.html"],
    ["", true, "."],
    [" / ", true, "."],
    ["./", true, "."],
  ])("%j (root allowed: %s) -> %s", (raw, allowRoot, expected) => {
    expect(normalisePreviewPath(raw, allowRoot)).toBe(expected);
  });

  it.each([
    ["", false, "preview.pathRequired"],
    ["./.", false, "preview.pathRequired"],
    ["$HOME/a.html", false, "preview.workspaceRelativeOnly"],
    ["file:///etc/passwd", false, "preview.workspaceRelativeOnly"],
    ["a/../b.html", false, "preview.parentTraversalForbidden"],
    ["..", true, "preview.parentTraversalForbidden"],
    ["a\\..\\..\\b", false, "preview.parentTraversalForbidden"],
  ])("%j is refused with %s", (raw, allowRoot, key) => {
    expect(failure(() => normalisePreviewPath(raw, allowRoot))).toEqual({
      message: key,
      status: 400,
      kind: "business",
    });
  });
});

describe("publication root", () => {
  it.each([
    ["sessions/ab/x/artifacts/site/index.html", "sessions/ab/x/artifacts", "site/index.html"],
    ["sessions/ab/artifacts/site/a.html", "sessions/ab/artifacts/site", "a.html"],
    ["projects/p1/docs/a.html", "projects/p1", "docs/a.html"],
    ["workGroups/g/a.html", "workGroups/g", "a.html"],
    ["projects/a.html", "projects", "a.html"],
    ["notes/a.html", "notes", "a.html"],
    ["a.html", ".", "a.html"],
  ])("%s -> root %s, entry %s", (path, rootPath, entry) => {
    expect(publicationForFile(path)).toEqual({ rootPath, entry, mode: "file", title: entry.split("/").pop() });
  });

  it("refuses a path with .. before anything is published", () => {
    expect(failure(() => publicationForFile("projects/p1/../../etc/a.html"))?.message).toBe(
      "preview.parentTraversalForbidden",
    );
  });

  it("takes an explicit publication with the entry's name as default title", () => {
    expect(explicitPublication({ rootPath: "", entry: "/site/index.html", mode: "spa", ttlSeconds: 60 })).toEqual({
      rootPath: ".",
      entry: "site/index.html",
      mode: "spa",
      title: "index.html",
      ttlSeconds: 60,
    });
  });

  it("builds the page address from encoded entry segments", () => {
    expect(publishedPageURL("/api/v1/workspace/previews/p1", "my site/a#1.html")).toBe(
      "/api/v1/workspace/previews/p1/my%20site/a%231.html",
    );
    expect(publishedPageURL("https://h/p/", "a.html")).toBe("https://h/p/a.html");
  });
});
