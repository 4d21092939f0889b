// Workspace-relative file paths named by tool inputs and tool results.
import type { ObservationRecord } from "./session-message";

export interface PreviewPath {
  path: string;
  label: string;
  source: "artifact" | "input";
}

/** A clean workspace-relative path, or "" when the text is refused. */
export function normalisePreviewPath(text: string): string {
  let path = text.startsWith("./") ? text.slice(2) : text;
  try {
    path = decodeURIComponent(path);
  } catch {
    return "";
  }
  path = path.replaceAll("\\", "/");
  if (path === "" || path.startsWith("/") || path.startsWith("$") || path.startsWith("//")) return "";
  if (path.includes("://") || path.includes("?") || path.includes("#") || path.endsWith("/")) return "";
  const segments = path.split("/");
  if (segments.some((segment) => segment === "" || segment === "." || segment === "..")) return "";
  if (!segments[segments.length - 1].includes(".")) return "";
  return segments.join("/");
}

export function previewFileName(path: string): string {
  const segments = path.split("/");
  return segments[segments.length - 1];
}

const INPUT_PATH_KEYS = ["path", "target_path", "source_path", "root_path", "project_path", "output_path"];

function asObject(value: unknown): Record<string, unknown> | null {
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

/** Paths from the observation's file artifacts first, then from the input's path keys. */
export function previewPaths(
  inputPreview: string,
  observation: ObservationRecord | undefined,
  fileLabel: string,
): PreviewPath[] {
  const found: PreviewPath[] = [];
  const add = (raw: unknown, label: string, source: PreviewPath["source"]) => {
    if (typeof raw !== "string") return;
    const path = normalisePreviewPath(raw);
    if (path && !found.some((entry) => entry.path === path)) found.push({ path, label, source });
  };
  const artifacts = observation?.ui_payload.artifacts;
  if (Array.isArray(artifacts)) {
    for (const artifact of artifacts) {
      if (typeof artifact !== "object" || artifact === null || Array.isArray(artifact)) continue;
      const entry = artifact as Record<string, unknown>;
      if (entry.kind !== "file") continue;
      add(asObject(entry.payload)?.uri, fileLabel, "artifact");
    }
  }
  const input = asObject(inputPreview);
  if (input) for (const key of INPUT_PATH_KEYS) add(input[key], key, "input");
  return found;
}
