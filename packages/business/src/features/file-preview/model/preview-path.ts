// Path rules for publishing workspace files as live pages, and the choice of the published root.
import { localCheckError } from "../../../api/console-api-error";
import { t } from "../../../i18n/instance";

/** Normalises a workspace-relative path; "" comes back as "." when `allowRoot`, else it is refused. */
export function normalisePreviewPath(raw: string, allowRoot: boolean): string {
  const value = raw.trim().replace(/\\/g, "/").replace(/^\/+/, "");
  if (value.startsWith("$") || value.includes("://")) throw localCheckError(t("preview.workspaceRelativeOnly"));
  const segments = value.split("/").filter((segment) => segment !== "" && segment !== ".");
  if (segments.includes("..")) throw localCheckError(t("preview.parentTraversalForbidden"));
  if (segments.length === 0) {
    if (allowRoot) return ".";
    throw localCheckError(t("preview.pathRequired"));
  }
  return segments.join("/");
}

export interface PreviewPublication {
  rootPath: string;
  entry: string;
  mode: "file" | "spa";
  title: string;
  ttlSeconds?: number;
}

const GROUPED_ROOTS = new Set(["projects", "spaces", "topics", "workGroups"]);

/** The root a file is published under: its artifacts folder, its project-like group, else its parent. */
export function publicationRoot(filePath: string): string {
  const segments = normalisePreviewPath(filePath, false).split("/");
  if (segments[0] === "sessions") {
    const artifacts = segments.indexOf("artifacts", 3);
    if (artifacts >= 3 && artifacts < segments.length - 1) return segments.slice(0, artifacts + 1).join("/");
  }
  if (GROUPED_ROOTS.has(segments[0]) && segments.length >= 3) return segments.slice(0, 2).join("/");
  return segments.length > 1 ? segments.slice(0, -1).join("/") : ".";
}

/** The entry of `filePath` relative to `root`, refused when it is not under it. */
export function entryUnderRoot(root: string, filePath: string): string {
  if (root === ".") return filePath;
  if (!filePath.startsWith(`${root}/`) || filePath.length === root.length + 1) {
    throw localCheckError(t("preview.entryOutsideRoot"));
  }
  return filePath.slice(root.length + 1);
}

/** The publication of one file with the root chosen from its path. */
export function publicationForFile(filePath: string): PreviewPublication {
  const path = normalisePreviewPath(filePath, false);
  const rootPath = publicationRoot(path);
  const entry = entryUnderRoot(rootPath, path);
  return { rootPath, entry, mode: "file", title: entry.split("/").pop() ?? entry };
}

/** A publication given explicitly; the title defaults to the entry's file name. */
export function explicitPublication(input: {
  rootPath: string;
  entry: string;
  mode?: "file" | "spa";
  title?: string;
  ttlSeconds?: number;
}): PreviewPublication {
  const rootPath = normalisePreviewPath(input.rootPath, true);
  const entry = normalisePreviewPath(input.entry, false);
  const title = input.title?.trim() || (entry.split("/").pop() ?? entry);
  return { rootPath, entry, mode: input.mode ?? "file", title, ttlSeconds: input.ttlSeconds };
}

/** The address of the published page: the publication URL, "/" and the entry's encoded segments. */
export function publishedPageURL(url: string, entry: string): string {
  const base = url.endsWith("/") ? url : `${url}/`;
  return base + entry.split("/").map(encodeURIComponent).join("/");
}
