import { describe, expect, it } from "vitest";
import { workspaceEntrySchema, type DirectoryListing } from "../api/list-directory";
import { browserTitle, entryName, fileReferenceText, visibleRows, type FolderState } from "./workspace-entries";

const entry = (fields: Record<string, unknown>) => workspaceEntrySchema.parse(fields);
const t = (key: string) => key;

describe("workspace entries", () => {
  it.each([
    [
      "markdown link as it is",
      { path: "a/b.md", name: "b.md", type: "file", meta: { markdown_link: "[b](ref://1)", file_ref: "x" } },
      "[b](ref://1)",
    ],
    [
      "file reference with escaped name",
      { path: "a/x.md", name: "a[1]\\b.md", type: "file", meta: { file_ref: "ws://a" } },
      "[a\\[1\\]\\\\b.md](ws://a)",
    ],
    ["name from the path", { path: "a/c.md", type: "file", meta: { file_ref: "ws://c" } }, "[c.md](ws://c)"],
    ["nothing to copy", { path: "a", type: "directory" }, ""],
  ])("%s", (_, fields, expected) => expect(fileReferenceText(entry(fields))).toBe(expected));

  it("names system roots by their translation and others by their own name", () => {
    expect(entryName(entry({ path: "uploads", name: "uploads", type: "directory", kind: "upload_root" }), t)).toBe(
      "filePreview.workspace.systemRoots.uploads.name",
    );
    expect(entryName(entry({ path: "x/uploads", name: "mine", type: "file", kind: "upload_root" }), t)).toBe("mine");
  });

  it.each([
    [undefined, ".", "Workspace", "WORKSPACE"],
    [undefined, ".", "工作区", "工作区"],
    [undefined, "sessions/abc/", "Workspace", "ABC"],
    ["Files", "sessions/abc", "Workspace", "Files"],
  ])("title %s for %s (top named %s) is %s", (title, root, rootName, expected) =>
    expect(browserTitle(title, root, rootName)).toBe(expected),
  );

  it("lists expanded folders depth first with loading and empty rows; unavailable folders stay closed", () => {
    const listing = (path: string, entries: Record<string, unknown>[]): FolderState => ({
      listing: { path, entries: entries.map(entry) } as DirectoryListing,
    });
    const folders = new Map<string, FolderState>([
      [
        ".",
        listing(".", [
          { path: "a", type: "directory" },
          { path: "b", type: "directory" },
          { path: "locked", type: "directory", meta: { unavailable: true } },
          { path: "f.txt", type: "file" },
        ]),
      ],
      ["a", listing("a", [{ path: "a/c", type: "directory" }])],
      ["a/c", listing("a/c", [])],
    ]);
    const rows = visibleRows(".", folders, new Set(["a", "a/c", "b", "locked"]));
    expect(rows.map((r) => `${r.level}:${r.type}:${r.type === "entry" ? r.entry.path : r.path}`)).toEqual([
      "0:entry:a",
      "1:entry:a/c",
      "2:empty:a/c",
      "0:entry:b",
      "1:loading:b",
      "0:entry:locked",
      "0:entry:f.txt",
    ]);
  });
});
