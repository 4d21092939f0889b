// How links and paths inside an answer are read: workspace files open in the
// preview, workspace download links download, web links open outside, and
// anything else (script, data and other schemes) is not a link at all.
import { normalisePreviewPath } from "@/features/sessions";
import { buildWorkspaceDownloadLink, parseWorkspaceDownloadLink } from "@orvane/business/features/workspace-download";

export type LinkTarget =
  | { kind: "file"; path: string }
  | { kind: "download"; path: string; href: string }
  | { kind: "external"; href: string }
  | { kind: "none" };

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const EXTERNAL_SCHEMES = new Set(["http:", "https:", "mailto:"]);

export function classifyLink(href: string | null | undefined): LinkTarget {
  const target = (href ?? "").trim();
  if (target === "") return { kind: "none" };
  const download = parseWorkspaceDownloadLink(target, ownOrigin());
  if (download) return { kind: "download", path: download, href: buildWorkspaceDownloadLink(download) };
  if (!SCHEME.test(target) && !target.startsWith("//")) {
    const path = normalisePreviewPath(target);
    return path ? { kind: "file", path } : { kind: "none" };
  }
  let url: URL;
  try {
    url = new URL(target);
  } catch {
    return { kind: "none" };
  }
  return EXTERNAL_SCHEMES.has(url.protocol) ? { kind: "external", href: url.href } : { kind: "none" };
}

function ownOrigin(): string {
  const { protocol, host } = window.location;
  return `${protocol}//${host}`;
}

/** Whether a link target names a workspace file. */
export function isPreviewPath(target: string): boolean {
  return !SCHEME.test(target) && normalisePreviewPath(target) !== "";
}

/**
 * Wraps link targets that hold a blank in "<" and ">" when they name a
 * workspace file, so that "[a](docs/a b.md)" still forms a link.
 */
export function wrapFileLinkTargets(markdown: string): string {
  if (!markdown.includes("](")) return markdown;
  let out = "";
  let from = 0;
  for (let at = markdown.indexOf("](", from); at >= 0; at = markdown.indexOf("](", from)) {
    const start = at + 2;
    const end = closingParen(markdown, start);
    if (end < 0) break;
    const target = markdown.slice(start, end);
    out += markdown.slice(from, start);
    if (/\s/.test(target) && !target.includes("<") && !target.includes(">") && isPreviewPath(unescape(target))) {
      out += `<${target}>`;
    } else {
      out += target;
    }
    from = end;
  }
  return out + markdown.slice(from);
}

function closingParen(text: string, start: number): number {
  let depth = 0;
  for (let i = start; i < text.length; i += 1) {
    const c = text[i];
    if (c === "\\") i += 1;
    else if (c === "\n" && text[i + 1] === "\n") return -1;
    else if (c === "(") depth += 1;
    else if (c === ")") {
      if (depth === 0) return i;
      depth -= 1;
    }
  }
  return -1;
}

function unescape(target: string): string {
  return target.replace(/\\(.)/g, "$1");
}

// A workspace-like path: a word starting "sessions/", "spaces/" or "artifacts/" up to a
// blank, quote, bracket (ASCII and full-width) or full-width punctuation.
const WORKSPACE_PATH =
  /(?<![\w/.-])(?:sessions|spaces|artifacts)\/[^\s`'"‘’“”<>()[\]{}（）［］｛｝＜＞〈〉《》【】〖〗，。；：、]+/g;

export type PathSegment = { text: string; path?: undefined } | { text: string; path: string };

/** Splits text into plain stretches and workspace paths that name a file. */
export function splitWorkspacePaths(text: string): PathSegment[] {
  const segments: PathSegment[] = [];
  let from = 0;
  for (const match of text.matchAll(WORKSPACE_PATH)) {
    const raw = match[0].replace(/[.,;:)\]}]+$/, "");
    const path = normalisePreviewPath(raw);
    if (!path) continue;
    const at = match.index;
    if (at > from) segments.push({ text: text.slice(from, at) });
    segments.push({ text: raw, path });
    from = at + raw.length;
  }
  if (from < text.length) segments.push({ text: text.slice(from) });
  return segments;
}
