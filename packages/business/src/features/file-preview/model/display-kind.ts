// How a file is shown, decided from its preview record, media type and name, and from what the
// page's web view can show.
import { inDesktopWindow } from "../../../lib/desktop-window";
import type { FilePreviewRecord } from "./preview-record";

export type DisplayKind = "docx" | "html" | "markdown" | "spreadsheet" | "image" | "pdf" | "text" | "binary";
export type ViewMode = "preview" | "source";

type KindFields = Pick<FilePreviewRecord, "preview_kind" | "media_type" | "name" | "path">;

/** The extension of the last path segment, from its last ".", lower-cased; "" when none or the dot is first. */
export function fileExtension(nameOrPath: string): string {
  const segment = nameOrPath.split("/").pop() ?? "";
  const dot = segment.lastIndexOf(".");
  return dot <= 0 ? "" : segment.slice(dot).toLowerCase();
}

interface Rule {
  kind: DisplayKind;
  previewKind?: string;
  mediaTypes?: readonly string[];
  mediaPrefix?: string;
  extensions?: readonly string[];
}

// In order: the first rule that matches decides.
const RULES: readonly Rule[] = [
  {
    kind: "docx",
    previewKind: "docx",
    mediaTypes: ["application/vnd.openxmlformats-officedocument.wordprocessingml.document"],
    extensions: [".docx"],
  },
  { kind: "html", previewKind: "html", mediaTypes: ["text/html"], extensions: [".html", ".htm"] },
  {
    kind: "markdown",
    previewKind: "markdown",
    mediaTypes: ["text/markdown", "text/x-markdown"],
    extensions: [".md", ".markdown", ".mdx"],
  },
  { kind: "spreadsheet", previewKind: "spreadsheet" },
  {
    kind: "image",
    previewKind: "image",
    mediaPrefix: "image/",
    extensions: [".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg"],
  },
  { kind: "pdf", previewKind: "pdf", mediaTypes: ["application/pdf"], extensions: [".pdf"] },
  { kind: "text", previewKind: "text" },
];

/** What the page's web view can show in a frame. */
export interface ViewerFacts {
  /** a PDF given to a frame as a `blob:` address is shown by the web view's own viewer */
  pdfInFrame: boolean;
}

/**
 * The facts of the web view this page runs in. The desktop window's web view (WebKitGTK) opens its
 * PDF viewer in a frame but never loads a document from a `blob:` address, so there a PDF takes the
 * no-inline-preview state and its download; browsers show it in the frame.
 */
export function viewerFacts(location?: Pick<Location, "protocol">): ViewerFacts {
  return { pdfInFrame: !inDesktopWindow(location) };
}

export function decideDisplayKind(preview: KindFields, facts: ViewerFacts): DisplayKind {
  const kind = kindOfFile(preview);
  return kind === "pdf" && !facts.pdfInFrame ? "binary" : kind;
}

function kindOfFile(preview: KindFields): DisplayKind {
  const mediaType = preview.media_type.trim().toLowerCase();
  const extension = fileExtension(preview.name || preview.path);
  for (const rule of RULES) {
    if (rule.previewKind === preview.preview_kind) return rule.kind;
    if (rule.mediaTypes?.includes(mediaType)) return rule.kind;
    if (rule.mediaPrefix && mediaType.startsWith(rule.mediaPrefix)) return rule.kind;
    if (rule.extensions?.includes(extension)) return rule.kind;
  }
  return "binary";
}

const SWITCHABLE: ReadonlySet<DisplayKind> = new Set(["html", "markdown", "text", "spreadsheet"]);
const OPENS_IN_PREVIEW: ReadonlySet<DisplayKind> = new Set(["html", "markdown", "docx", "spreadsheet"]);

/** Whether the preview/source switch is offered for a kind. */
export function offersModeSwitch(kind: DisplayKind): boolean {
  return SWITCHABLE.has(kind);
}

/** The mode a freshly loaded preview opens in. */
export function initialViewMode(kind: DisplayKind): ViewMode {
  return OPENS_IN_PREVIEW.has(kind) ? "preview" : "source";
}

/** Spreadsheet column name of a 0-based index: A..Z, AA, AB, ... */
export function spreadsheetColumnName(index: number): string {
  let name = "";
  let n = index + 1;
  while (n > 0) {
    const rest = (n - 1) % 26;
    name = String.fromCharCode(65 + rest) + name;
    n = Math.floor((n - 1) / 26);
  }
  return name;
}
