// Reading an uploaded skill archive (zip) safely: entry names must stay inside the skill folder,
// no links, a bounded number of entries and a bounded unpacked size, checked while inflating (the
// sizes an archive declares are not trusted).
import JSZip from "jszip";
import { badRequest } from "../envelope.ts";

export const MAX_ARCHIVE_ENTRIES = 2000;
export const MAX_UNPACKED_BYTES = 64 * 1024 * 1024;
export const MAX_FILE_BYTES = 16 * 1024 * 1024;
const S_IFMT = 0o170000;
const S_IFLNK = 0o120000;

export interface ArchiveFile {
  /** path inside the skill folder, "/"-separated */
  path: string;
  data: Buffer;
}

/** A clean relative path, or an error naming the entry. Refuses "..", absolute and drive paths. */
export function safeEntryPath(name: string): string {
  const shown = JSON.stringify(name.slice(0, 200));
  if (name.includes("\0")) throw badRequest(`archive entry ${shown} has a NUL in its name`);
  const slashed = name.replace(/\\/g, "/");
  if (slashed.startsWith("/") || /^[A-Za-z]:/.test(slashed)) throw badRequest(`archive entry ${shown} has an absolute path`);
  const parts = slashed.split("/").filter((p) => p !== "" && p !== ".");
  if (parts.some((p) => p === "..")) throw badRequest(`archive entry ${shown} leaves the skill folder`);
  return parts.join("/");
}

function inflateBounded(entry: JSZip.JSZipObject, budget: { left: number }): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let done = false;
    // internalStream is JSZip's streaming reader; its typings leave it out.
    const stream = (entry as unknown as { internalStream(type: "uint8array"): JSZip.JSZipStreamHelper<Uint8Array> }).internalStream("uint8array");
    stream.on("data", (chunk: Uint8Array) => {
      if (done) return;
      size += chunk.length;
      budget.left -= chunk.length;
      if (size > MAX_FILE_BYTES || budget.left < 0) {
        done = true;
        stream.pause();
        reject(badRequest(`archive unpacks to more than ${MAX_UNPACKED_BYTES / (1024 * 1024)} MiB (or a file over ${MAX_FILE_BYTES / (1024 * 1024)} MiB); refused`));
        return;
      }
      chunks.push(Buffer.from(chunk));
    });
    stream.on("error", (err: Error) => {
      if (!done) {
        done = true;
        reject(badRequest(`archive is damaged: ${err.message}`));
      }
    });
    stream.on("end", () => {
      if (!done) {
        done = true;
        resolve(Buffer.concat(chunks));
      }
    });
    stream.resume();
  });
}

/**
 * The files of a skill archive. A single top-level folder holding everything is dropped from the
 * paths, so "my-skill/SKILL.md" and "SKILL.md" both give "SKILL.md".
 */
export async function readSkillArchive(bytes: Buffer): Promise<ArchiveFile[]> {
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes, { createFolders: false, checkCRC32: false });
  } catch (err) {
    throw badRequest(`not a zip archive: ${(err as Error).message}`);
  }
  const entries = Object.values(zip.files);
  if (entries.length > MAX_ARCHIVE_ENTRIES) throw badRequest(`archive has ${entries.length} entries; at most ${MAX_ARCHIVE_ENTRIES} are allowed`);
  const files: { path: string; entry: JSZip.JSZipObject }[] = [];
  for (const entry of entries) {
    // JSZip resolves "../" in names when loading; the name as stored is what gets checked.
    const stored = (entry as { unsafeOriginalName?: string }).unsafeOriginalName ?? entry.name;
    const path = safeEntryPath(stored);
    const mode = typeof entry.unixPermissions === "number" ? entry.unixPermissions : 0;
    if ((mode & S_IFMT) === S_IFLNK) throw badRequest(`archive entry ${JSON.stringify(entry.name)} is a symbolic link; links are refused`);
    if (entry.dir || path === "") continue;
    files.push({ path, entry });
  }
  const budget = { left: MAX_UNPACKED_BYTES };
  const out: ArchiveFile[] = [];
  for (const { path, entry } of files) out.push({ path, data: await inflateBounded(entry, budget) });
  const tops = new Set(out.map((f) => f.path.split("/")[0]));
  if (tops.size === 1 && out.every((f) => f.path.includes("/"))) {
    for (const f of out) f.path = f.path.slice(f.path.indexOf("/") + 1);
  }
  if (!out.some((f) => f.path.toLowerCase() === "skill.md")) throw badRequest("archive has no SKILL.md at its top level");
  return out;
}

/** Name and description from the front matter of a SKILL.md text ("name: ..." / "description: ..."). */
export function skillCardFromText(text: string): { name: string; description: string } {
  const front = /^---\r?\n([\s\S]*?)\r?\n---/.exec(text);
  const field = (key: string) => {
    const m = new RegExp(`^${key}:\\s*(.*)$`, "m").exec(front?.[1] ?? "");
    return (m?.[1] ?? "").trim().replace(/^["']|["']$/g, "");
  };
  let name = field("name");
  if (!name) name = /^#\s+(.+)$/m.exec(text)?.[1]?.trim() ?? "";
  return { name, description: field("description") };
}

/** A skill id from a name: lower-case letters, digits and dashes; "" when nothing is left. */
export function skillIdFromName(name: string): string {
  return name
    .normalize("NFKD")
    .toLowerCase()
    .replace(/<[^>]*>/g, " ")
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 64);
}
