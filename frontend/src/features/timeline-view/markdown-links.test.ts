import { describe, expect, it } from "vitest";
import { answerSegments, SEGMENT_THRESHOLD } from "./answer-segments";
import { classifyLink, splitWorkspacePaths, wrapFileLinkTargets } from "./markdown-links";
import { textBlocks } from "./plain-text";
import { formatCompactCount } from "./usage-label";

describe("link targets", () => {
  it.each([
    ["docs/a b.md", { kind: "file", path: "docs/a b.md" }],
    ["./docs/a%20b.md", { kind: "file", path: "docs/a b.md" }],
    ["https://example.com/x?y=1", { kind: "external", href: "https://example.com/x?y=1" }],
    ["mailto:a@b.c", { kind: "external", href: "mailto:a@b.c" }],
    [
      "/download/workspace?path=out%2Fa.csv",
      { kind: "download", path: "out/a.csv", href: "/download/workspace?path=out%2Fa.csv" },
    ],
    [
      `${window.location.origin}/download/workspace?path=a.md`,
      { kind: "download", path: "a.md", href: "/download/workspace?path=a.md" },
    ],
    ["/download/workspace?path=a.md&x=1", { kind: "none" }],
    ["javascript:alert(1)", { kind: "none" }],
    ["JAVASCRIPT:alert(1)", { kind: "none" }],
    ["data:text/html,<b>x</b>", { kind: "none" }],
    ["file:///etc/passwd", { kind: "none" }],
    ["//evil.example/x.js", { kind: "none" }],
    ["../secret.md", { kind: "none" }],
    ["/etc/passwd.txt", { kind: "none" }],
    ["#section", { kind: "none" }],
    ["docs/", { kind: "none" }],
  ])("%s", (href, expected) => {
    expect(classifyLink(href)).toEqual(expected);
  });
});

describe("link targets with blanks", () => {
  it.each([
    ["[a](docs/a b.md)", "[a](<docs/a b.md>)"],
    ["[a](docs/a b.md) and [b](x y.txt)", "[a](<docs/a b.md>) and [b](<x y.txt>)"],
    ["[a](docs/(1) b.md)", "[a](<docs/(1) b.md>)"],
    ["[a](docs/a\\) b.md)", "[a](<docs/a\\) b.md>)"],
    ["[a](https://x.y/a b)", "[a](https://x.y/a b)"],
    ["[a](docs/dir name/)", "[a](docs/dir name/)"],
    ["[a](<docs/a b.md>)", "[a](<docs/a b.md>)"],
    ["[a](docs/ab.md)", "[a](docs/ab.md)"],
    ["no link ](here", "no link ](here"],
  ])("%s", (source, expected) => {
    expect(wrapFileLinkTargets(source)).toBe(expected);
  });
});

describe("workspace-like paths in code", () => {
  it.each([
    ["cat sessions/s1/out.md.", [["cat "], ["sessions/s1/out.md", "sessions/s1/out.md"], ["."]]],
    ["(artifacts/r.csv)", [["("], ["artifacts/r.csv", "artifacts/r.csv"], [")"]]],
    ["见【spaces/team/plan.md】，好", [["见【"], ["spaces/team/plan.md", "spaces/team/plan.md"], ["】，好"]]],
    ["sessions/dir/ and sessions/../x.md", [["sessions/dir/ and sessions/../x.md"]]],
    ["mysessions/a.md", [["mysessions/a.md"]]],
    ["'artifacts/a b.md'", [["'artifacts/a b.md'"]]],
  ])("%s", (text, expected) => {
    const segments = splitWorkspacePaths(text).map((s) => (s.path ? [s.text, s.path] : [s.text]));
    // adjacent plain stretches read as one text
    const joined = (list: string[][]) =>
      list.reduce<string[][]>((out, s) => {
        const last = out[out.length - 1];
        if (last && s.length === 1 && last.length === 1) last[0] += s[0];
        else out.push([...s]);
        return out;
      }, []);
    expect(joined(segments)).toEqual(joined(expected));
  });
});

describe("long answers", () => {
  const filler = (n: number) => "word ".repeat(n / 5);

  it("keeps a short answer as one markdown document", () => {
    const text = "a\n\n```js\nx\n```\n\nb";
    expect(answerSegments(text)).toEqual([{ kind: "markdown", text }]);
  });

  it("takes fenced code out of a long answer, keeps tilde fences and unclosed fences", () => {
    const text = `${filler(SEGMENT_THRESHOLD)}\n\n\`\`\`py\nprint(1)\n~~~\n\`\`\`\nafter\n~~~\nopen to the end`;
    const segments = answerSegments(text);
    expect(segments.map((s) => s.kind)).toEqual(["markdown", "code", "markdown", "code"]);
    expect(segments[1]).toEqual({ kind: "code", language: "py", code: "print(1)\n~~~" });
    expect(segments[3]).toEqual({ kind: "code", language: "", code: "open to the end" });
  });

  it("cuts prose only before an unindented line, so nested list items stay with their list", () => {
    const list = "- item\n\n    - nested\n\n  continued\n";
    const text = `${filler(SEGMENT_THRESHOLD)}\n\n${list}\nnext`;
    const texts = answerSegments(text).flatMap((s) => (s.kind === "code" ? [] : [s.text]));
    expect(texts.join("\n")).toBe(text);
    expect(texts.some((t) => t.includes("- item\n\n    - nested\n\n  continued"))).toBe(true);
  });
});

describe("compact counts", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1k"],
    [1500, "1.5k"],
    [9960, "10k"],
    [25_000, "25k"],
    [1_250_000, "1.3M"],
    [3_000_000_000, "3G"],
  ])("%d is %s", (value, text) => {
    expect(formatCompactCount(value)).toBe(text);
  });
});

describe("plain text blocks", () => {
  it("cut at line ends only, give the text back whole, and keep earlier blocks as the text grows", () => {
    const line = (i: number) => `line ${i} ${"x".repeat(i % 97)}`;
    let text = "";
    let previous: string[] = [];
    for (let i = 0; i < 600; i += 1) {
      text += (i ? "\n" : "") + line(i);
      const blocks = textBlocks(text);
      expect(blocks.join("\n")).toBe(text);
      expect(blocks.slice(0, previous.length - 1)).toEqual(previous.slice(0, -1));
      previous = blocks;
    }
    expect(previous.length).toBeGreaterThan(10);
  });
});
