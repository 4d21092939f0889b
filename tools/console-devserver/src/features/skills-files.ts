// The files of dev server skills on disk: one folder per skill id under a root folder. Paths from
// requests are resolved inside the skill's folder only; links are never followed.
import { existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { badRequest, notFound } from "../envelope.ts";
import { safeEntryPath } from "./skills-archive.ts";

export const SKILL_ID = /^[a-z0-9][a-z0-9-]{0,63}$/;
export const MAX_WRITE_BYTES = 1024 * 1024;

export interface DirectoryEntry {
  path: string;
  type: "directory" | "file";
  name: string;
  kind: string;
  description: string;
  size: number;
  updated_at: number;
  downloadable: boolean;
  previewable: boolean;
  meta: Record<string, unknown>;
}

const TEXT_EXTENSIONS = new Set(["txt", "py", "js", "ts", "json", "yaml", "yml", "sh", "csv", "toml", "xml", "css", "ini", "cfg", "sql", ""]);
const IMAGE_TYPES: Record<string, string> = { png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg", gif: "image/gif", svg: "image/svg+xml", webp: "image/webp" };

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

export function previewKind(name: string, data: Buffer): "markdown" | "html" | "text" | "image" | "binary" {
  const ext = extensionOf(name);
  if (ext === "md" || ext === "markdown") return "markdown";
  if (ext === "html" || ext === "htm") return "html";
  if (ext in IMAGE_TYPES) return "image";
  if (TEXT_EXTENSIONS.has(ext) && !data.subarray(0, 8192).includes(0)) return "text";
  return "binary";
}

export function mediaType(name: string, kind: string): string {
  const ext = extensionOf(name);
  if (ext in IMAGE_TYPES) return IMAGE_TYPES[ext];
  if (kind === "markdown") return "text/markdown; charset=utf-8";
  if (kind === "html") return "text/html; charset=utf-8";
  if (kind === "text") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

export class SkillFiles {
  constructor(readonly root: string) {
    mkdirSync(root, { recursive: true, mode: 0o700 });
  }

  dir(skillId: string): string {
    if (!SKILL_ID.test(skillId)) throw badRequest("bad skill id");
    return join(this.root, skillId);
  }

  /** Absolute path of a relative path inside the skill, refusing escapes and links on the way. */
  resolve(skillId: string, relative: string): string {
    const clean = safeEntryPath(relative);
    let at = this.dir(skillId);
    for (const part of clean ? clean.split("/") : []) {
      at = join(at, part);
      if (existsSync(at) && lstatSync(at).isSymbolicLink()) throw badRequest("links are not followed");
    }
    return at;
  }

  replaceAll(skillId: string, files: { path: string; data: Buffer }[]): void {
    const dir = this.dir(skillId);
    const staging = `${dir}.incoming-${process.pid}`;
    rmSync(staging, { recursive: true, force: true });
    for (const f of files) {
      const target = join(staging, safeEntryPath(f.path));
      mkdirSync(dirname(target), { recursive: true });
      writeFileSync(target, f.data);
    }
    rmSync(dir, { recursive: true, force: true });
    mkdirSync(staging, { recursive: true });
    renameSync(staging, dir);
  }

  remove(skillId: string): void {
    rmSync(this.dir(skillId), { recursive: true, force: true });
  }

  /** Every file of the skill as relative paths, sorted. */
  list(skillId: string): string[] {
    const out: string[] = [];
    const walk = (abs: string, rel: string) => {
      if (!existsSync(abs)) return;
      for (const e of readdirSync(abs, { withFileTypes: true })) {
        const r = rel ? `${rel}/${e.name}` : e.name;
        if (e.isDirectory()) walk(join(abs, e.name), r);
        else if (e.isFile()) out.push(r);
      }
    };
    walk(this.dir(skillId), "");
    return out.sort();
  }

  listing(skillId: string, relative: string, shownPrefix: string): DirectoryEntry[] {
    const abs = this.resolve(skillId, relative);
    if (!existsSync(abs) || !lstatSync(abs).isDirectory()) throw notFound("no such directory");
    const rel = safeEntryPath(relative);
    return readdirSync(abs, { withFileTypes: true })
      .filter((e) => (e.isDirectory() || e.isFile()) && !e.name.startsWith("."))
      .map((e) => {
        const stat = lstatSync(join(abs, e.name));
        const inner = rel ? `${rel}/${e.name}` : e.name;
        const isFile = e.isFile();
        return {
          path: shownPrefix ? `${shownPrefix}/${inner}` : inner,
          type: isFile ? ("file" as const) : ("directory" as const),
          name: e.name,
          kind: isFile ? extensionOf(e.name) : "directory",
          description: "",
          size: isFile ? stat.size : 0,
          updated_at: Math.floor(stat.mtimeMs / 1000),
          downloadable: isFile,
          previewable: isFile,
          meta: {},
        };
      });
  }

  read(skillId: string, relative: string): { data: Buffer; updatedAt: number } {
    const abs = this.resolve(skillId, relative);
    if (!existsSync(abs) || !lstatSync(abs).isFile()) throw notFound("no such file");
    return { data: readFileSync(abs), updatedAt: Math.floor(lstatSync(abs).mtimeMs / 1000) };
  }

  write(skillId: string, relative: string, content: string): void {
    const clean = safeEntryPath(relative);
    if (!clean) throw badRequest("relative_path names no file");
    const abs = this.resolve(skillId, clean);
    if (existsSync(abs) && !lstatSync(abs).isFile()) throw badRequest("relative_path is a directory");
    mkdirSync(dirname(abs), { recursive: true });
    const tmp = `${abs}.${process.pid}.tmp`;
    writeFileSync(tmp, content, "utf8");
    renameSync(tmp, abs);
  }
}
