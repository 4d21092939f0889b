import { describe, expect, it } from "vitest";
import type { DirectoryEntry } from "../api/skill-records";
import { defaultFile, sortEntries } from "./skill-file-tree";

const entry = (path: string, type: "file" | "directory" = "file"): DirectoryEntry => ({
  path,
  type,
  name: path.split("/").pop() ?? path,
  kind: "",
  description: "",
  size: 0,
  updated_at: 0,
  downloadable: false,
  previewable: false,
  meta: {},
});

describe("skill file tree", () => {
  it.each<[string, DirectoryEntry[], string]>([
    ["SKILL.md in any case wins", [entry("s/a.txt"), entry("s/docs", "directory"), entry("s/Skill.MD")], "s/Skill.MD"],
    [
      "else the first root file in listing order",
      [entry("s/docs", "directory"), entry("s/z.txt"), entry("s/a.txt")],
      "s/z.txt",
    ],
    ["a directory named skill.md is not a file", [entry("s/skill.md", "directory"), entry("s/b.txt")], "s/b.txt"],
    ["an empty root opens nothing", [], ""],
  ])("opens first: %s", (_name, entries, path) => {
    expect(defaultFile(entries)).toBe(path);
  });

  it("sorts directories first, then by name", () => {
    const sorted = sortEntries(
      [entry("s/b.txt"), entry("s/zeta", "directory"), entry("s/A.txt"), entry("s/alpha", "directory")],
      "en",
    );
    expect(sorted.map((e) => e.name)).toEqual(["alpha", "zeta", "A.txt", "b.txt"]);
  });
});
