import { describe, expect, it } from "vitest";
import {
  decideDisplayKind,
  fileExtension,
  initialViewMode,
  offersModeSwitch,
  spreadsheetColumnName,
  viewerFacts,
  type ViewerFacts,
} from "./display-kind";

const BROWSER: ViewerFacts = { pdfInFrame: true };
const NO_PDF_FRAME: ViewerFacts = { pdfInFrame: false };

const record = (preview_kind: string, media_type = "", name = "", path = "") =>
  ({ preview_kind, media_type, name, path }) as Parameters<typeof decideDisplayKind>[0];

describe("display kind", () => {
  it.each([
    ["binary record named .DOCX in capitals", record("binary", "", "Report.DOCX"), "docx"],
    [
      "docx media type wins over html kind order",
      record("text", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
      "docx",
    ],
    ["html kind", record("html"), "html"],
    ["text/html media type", record("text", "TEXT/HTML"), "html"],
    [".htm from the path when the name is empty", record("text", "", "", "site/index.htm"), "html"],
    ["markdown kind", record("markdown"), "markdown"],
    ["text/x-markdown", record("binary", "text/x-markdown"), "markdown"],
    [".mdx extension", record("binary", "", "notes.mdx"), "markdown"],
    ["spreadsheet only by kind", record("spreadsheet", "", "a.xlsx"), "spreadsheet"],
    ["xlsx without the kind is binary", record("binary", "", "a.xlsx"), "binary"],
    ["image media prefix", record("binary", "image/avif"), "image"],
    [".svg", record("text", "", "logo.svg"), "image"],
    ["pdf media type", record("binary", "application/pdf"), "pdf"],
    [".pdf", record("binary", "", "a.pdf"), "pdf"],
    ["text kind", record("text", "", "a.csv"), "text"],
    ["markdown extension beats text kind (rule order)", record("text", "", "README.md"), "markdown"],
    ["dot-first names have no extension", record("binary", "", ".md"), "binary"],
    ["binary", record("binary", "application/octet-stream", "a.bin"), "binary"],
  ])("%s", (_, input, expected) => {
    expect(decideDisplayKind(input, BROWSER)).toBe(expected);
  });

  it.each([
    ["pdf kind", record("pdf", "", "paper.pdf"), "binary"],
    ["pdf media type", record("binary", "application/pdf"), "binary"],
    [".pdf with a text kind", record("text", "", "a.pdf"), "binary"],
    ["image stays inline", record("image", "image/png", "a.png"), "image"],
    ["docx stays inline", record("docx", "", "a.docx"), "docx"],
    ["html stays inline", record("html", "", "a.html"), "html"],
  ])("without PDFs in frames: %s", (_, input, expected) => {
    expect(decideDisplayKind(input, NO_PDF_FRAME)).toBe(expected);
  });

  it.each([
    ["the desktop window's own scheme", "orvane:", false],
    ["a browser over http", "http:", true],
    ["a browser over https", "https:", true],
  ])("PDFs in frames in %s: %s", (_, protocol, pdfInFrame) => {
    expect(viewerFacts({ protocol })).toEqual({ pdfInFrame });
  });

  it("reads the facts from the page's own address", () => {
    // jsdom serves the page over http: a browser
    expect(viewerFacts()).toEqual({ pdfInFrame: true });
  });
});

describe("extension", () => {
  it.each([
    ["a/b.c/README", ""],
    ["a/b/.env", ""],
    ["a/B.Tar.GZ", ".gz"],
    ["x.", "."],
  ])("%s -> %s", (input, expected) => expect(fileExtension(input)).toBe(expected));
});

describe("view modes", () => {
  it.each([
    ["html", true, "preview"],
    ["markdown", true, "preview"],
    ["text", true, "source"],
    ["spreadsheet", true, "preview"],
    ["docx", false, "preview"],
    ["image", false, "source"],
    ["pdf", false, "source"],
    ["binary", false, "source"],
  ] as const)("%s", (kind, offered, mode) => {
    expect(offersModeSwitch(kind)).toBe(offered);
    expect(initialViewMode(kind)).toBe(mode);
  });
});

describe("spreadsheet column names", () => {
  it.each([
    [0, "A"],
    [25, "Z"],
    [26, "AA"],
    [27, "AB"],
    [51, "AZ"],
    [52, "BA"],
    [701, "ZZ"],
    [702, "AAA"],
  ])("%i -> %s", (index, name) => expect(spreadsheetColumnName(index)).toBe(name));
});
