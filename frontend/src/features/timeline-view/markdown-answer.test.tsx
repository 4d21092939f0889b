import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { MARKDOWN_PARSE_BUDGET } from "./answer-segments";
import { MarkdownAnswer } from "./markdown-answer";
import { WithTexts } from "./test-support/i18n";
import { loadMarkdown } from "./markdown-module";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

// Answers are drawn with the markdown code already here (how it arrives: markdown-loading.test.tsx).
beforeAll(() => loadMarkdown());

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function render(text: string, actions = {}) {
  act(() =>
    root.render(
      <WithTexts>
        <MarkdownAnswer text={text} actions={actions} />
      </WithTexts>,
    ),
  );
  return container;
}

/** Every attribute in the drawn answer that could run script or load something. */
function dangerousAttributes(el: Element): string[] {
  const found: string[] = [];
  for (const node of el.querySelectorAll("*")) {
    for (const attr of node.attributes) {
      const value = attr.value.trim().toLowerCase();
      if (attr.name.startsWith("on")) found.push(`${node.tagName}[${attr.name}]`);
      if (["href", "src", "action", "formaction", "srcset", "xlink:href"].includes(attr.name)) {
        if (!/^(https?:|mailto:|\/download\/workspace\?)/.test(value))
          found.push(`${node.tagName}[${attr.name}=${value}]`);
      }
    }
  }
  return found;
}

describe("hostile answers", () => {
  const cases: Array<[string, string, string]> = [
    ["script tag", "before <script>window.pwned = 1</script> after", "<script>"],
    ["script block", "<script>\nwindow.pwned = 1\n</script>", "window.pwned"],
    ["event handler attribute", '<img src=x onerror="window.pwned=1">', "onerror"],
    ["svg with handler", '<svg onload="window.pwned=1"></svg>', "onload"],
    ["iframe", '<iframe src="javascript:window.pwned=1"></iframe>', "<iframe"],
    ["javascript link", "[click](javascript:window.pwned=1)", "click"],
    ["javascript link with case and blanks", "[click]( JaVaScRiPt:window.pwned=1 )", "click"],
    ["entity-encoded javascript link", "[click](&#106;avascript:alert(1))", "click"],
    ["data link", "[open](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)", "open"],
    ["vbscript link", "[x](vbscript:msgbox(1))", "x"],
    ["autolink with script scheme", "<javascript:alert(1)>", "javascript:alert(1)"],
    ["reference link to data", "[r][1]\n\n[1]: data:text/html,hi", "r"],
    ["remote image", "![tracker](https://tracker.example/pixel.png)", "tracker"],
    ["data image", "![inline](data:image/png;base64,iVBORw0KGgo=)", "inline"],
    ["html anchor", '<a href="javascript:alert(1)">x</a>', '<a href="javascript:alert(1)">'],
  ];

  it.each(cases)("%s: no element can run script or fetch, the text stays readable", (_name, source, visible) => {
    (window as { pwned?: number }).pwned = undefined;
    const el = render(source);
    expect(el.querySelectorAll("script, iframe, img, svg:not(.lucide), object, embed, style, form").length).toBe(0);
    expect(dangerousAttributes(el)).toEqual([]);
    expect(el.textContent).toContain(visible);
    expect((window as { pwned?: number }).pwned).toBeUndefined();
  });

  it("shows a 1 MB answer whole: markdown up to the parse budget, the rest as plain text", () => {
    const paragraph = "**bold** [link](javascript:alert(1)) <b>x</b> end\n\n";
    const text = paragraph.repeat(Math.ceil((1024 * 1024) / paragraph.length));
    const el = render(text);
    const strong = el.querySelectorAll("strong").length;
    expect(strong).toBeGreaterThan(0);
    expect(strong * (paragraph.length - 2)).toBeLessThanOrEqual(MARKDOWN_PARSE_BUDGET);
    expect(el.querySelectorAll("a, b, script").length).toBe(0);
    // every paragraph is on screen, parsed or not
    const paragraphs = text.split("\n\n").filter(Boolean).length;
    expect(el.textContent!.match(/end/g)?.length).toBe(paragraphs);
  }, 60_000);

  it("draws a 10,000-line code block as one code card holding every line", () => {
    const lines = Array.from({ length: 10_000 }, (_, i) => `print(${i}) # <script>`);
    const el = render("```py\n" + lines.join("\n") + "\n```");
    const cards = el.querySelectorAll("[data-slot=code-card]");
    expect(cards.length).toBe(1);
    expect(cards[0].querySelector("code")?.textContent).toBe(lines.join("\n"));
    expect(el.querySelectorAll("script").length).toBe(0);
  });
});

describe("links in answers", () => {
  it.each([
    [
      "web link opens outside without referrer or opener",
      "[site](https://example.com/a)",
      "a[target=_blank][rel='noreferrer noopener'][href='https://example.com/a']",
    ],
    ["mail link", "[mail](mailto:a@example.com)", "a[href='mailto:a@example.com']"],
    [
      "workspace file becomes a file button",
      "[report](artifacts/report.md)",
      "button[data-slot=file-link][title='artifacts/report.md']",
    ],
    [
      "workspace file with a blank in its name",
      "[notes](docs/meeting notes.md)",
      "button[data-slot=file-link][title='docs/meeting notes.md']",
    ],
    ["download page link", "[get](/download/workspace?path=out%2Fa.csv)", "a[data-slot=download-link][target=_blank]"],
  ])("%s", (_name, source, selector) => {
    const el = render(source, { onOpenFile: () => undefined, onDownloadFile: () => undefined });
    expect(el.querySelector(selector)).not.toBeNull();
  });

  it("opens the named workspace file (with a blank) and downloads a download link at once", () => {
    const onOpenFile = vi.fn();
    const onDownloadFile = vi.fn();
    const el = render("[notes](docs/meeting notes.md) and [get](/download/workspace?path=out%2Fa.csv)", {
      onOpenFile,
      onDownloadFile,
    });
    act(() => el.querySelector<HTMLButtonElement>("[data-slot=file-link]")!.click());
    expect(onOpenFile).toHaveBeenCalledWith("docs/meeting notes.md");
    expect(el.querySelector("[data-slot=file-link]")?.textContent).toBe("meeting notes.md");
    act(() => el.querySelector<HTMLAnchorElement>("[data-slot=download-link]")!.click());
    expect(onDownloadFile).toHaveBeenCalledWith("out/a.csv");
  });

  it("links workspace paths inside inline code", () => {
    const onOpenFile = vi.fn();
    const el = render("see `cat sessions/abc/out/data.json,` now", { onOpenFile });
    const button = el.querySelector<HTMLButtonElement>("code [data-slot=file-link]");
    expect(button?.textContent).toBe("data.json");
    act(() => button!.click());
    expect(onOpenFile).toHaveBeenCalledWith("sessions/abc/out/data.json");
  });

  it("keeps line breaks and draws GitHub tables", () => {
    const el = render("one\ntwo\n\n| a | b |\n|---|---|\n| 1 | 2 |");
    expect(el.querySelectorAll("br").length).toBe(1);
    expect(el.querySelectorAll("table td").length).toBe(2);
  });
});

describe("code cards", () => {
  it.each([
    ["py", "Python", "snippet.py"],
    ["bash", "Bash", "snippet.sh"],
    ["yml", "YAML", "snippet.yml"],
    ["tsx", "TSX", "snippet.tsx"],
    ["rust", "rust", "snippet.txt"],
    ["", "Text", "snippet.txt"],
  ])("fence %j shows %s and downloads %s", (fence, label, fileName) => {
    const el = render("```" + fence + "\nx = 1\n```");
    expect(el.querySelector("[data-slot=code-language]")?.textContent).toBe(label);
    const saved: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      saved.push(this.download);
    });
    URL.createObjectURL = vi.fn(() => "blob:x");
    URL.revokeObjectURL = vi.fn();
    act(() => el.querySelector<HTMLButtonElement>("[data-slot=code-download]")!.click());
    expect(saved).toEqual([fileName]);
    click.mockRestore();
  });
});
