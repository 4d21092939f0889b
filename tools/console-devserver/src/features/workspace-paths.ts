// Path rules of the workspace folder: what a request may name and what an upload may be called.
// Every path resolves inside the user's workspace folder, symbolic links included.
import { realpathSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { ApiError, badRequest } from "../envelope.ts";

/** Longest file name the folder takes, in UTF-8 bytes (the usual file system limit). */
export const MAX_NAME_BYTES = 255;
export const MAX_PATH_BYTES = 4096;

const CONTROL = /[\u0000-\u001f\u007f]/;

/** A workspace-relative path in its normal form ("." for the top); refused paths throw a 400. */
export function normaliseWorkspacePath(raw: string | null | undefined): string {
  const value = (raw ?? "").trim();
  if (value === "" || value === ".") return ".";
  if (CONTROL.test(value)) throw badRequest("path must not contain control characters");
  if (Buffer.byteLength(value, "utf8") > MAX_PATH_BYTES) throw badRequest(`path is longer than ${MAX_PATH_BYTES} bytes`);
  if (value.startsWith("/") || value.startsWith("\\") || /^[A-Za-z]:/.test(value)) throw badRequest("path must be relative to the workspace");
  if (value.includes("\\")) throw badRequest("path must use \"/\" between folders");
  const segments = value.split("/").filter((segment) => segment !== "" && segment !== ".");
  if (segments.includes("..")) throw badRequest("path must not contain \"..\"");
  if (segments.some((segment) => Buffer.byteLength(segment, "utf8") > MAX_NAME_BYTES)) {
    throw badRequest(`a path segment is longer than ${MAX_NAME_BYTES} bytes`);
  }
  return segments.length === 0 ? "." : segments.join("/");
}

/** The reason an upload name is refused, or null when it may be used as it stands. */
export function uploadNameProblem(name: string): string | null {
  if (name === "") return "the uploaded file has no name";
  if (CONTROL.test(name)) return "file name must not contain control characters";
  if (name.includes("/") || name.includes("\\")) return "file name must not contain \"/\" or \"\\\" (no folders or parent paths)";
  if (name === "." || name === "..") return "file name must not be \".\" or \"..\"";
  if (name.trim() !== name) return "file name must not start or end with spaces";
  if (Buffer.byteLength(name, "utf8") > MAX_NAME_BYTES) return `file name is longer than ${MAX_NAME_BYTES} bytes`;
  return null;
}

/**
 * The absolute location of a normalised path inside `root`. When the location exists, its real
 * path (links followed) must still lie inside the real root.
 */
export function locate(root: string, path: string): string {
  const absolute = path === "." ? root : join(root, ...path.split("/"));
  let real: string;
  try {
    real = realpathSync(absolute);
  } catch {
    return absolute;
  }
  const realRoot = realpathSync(root);
  const rel = relative(realRoot, real);
  if (rel === "" || (!rel.startsWith(`..${sep}`) && rel !== ".." && !rel.startsWith(sep))) return absolute;
  throw new ApiError(403, "path leads outside the workspace", 40301);
}
