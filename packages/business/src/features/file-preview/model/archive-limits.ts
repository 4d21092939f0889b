// Checks a zip-packaged document (Word, Excel) before it is expanded in the page: the sizes its
// central directory declares must stay within limits, so a small archive cannot unpack into gigabytes.
import type JSZip from "jszip";

export const ARCHIVE_MAX_ENTRIES = 2_000;
export const ARCHIVE_MAX_EXPANDED_BYTES = 128 * 1024 * 1024;

interface EntryWithSize {
  dir: boolean;
  _data?: { uncompressedSize?: number };
}

export type ArchiveCheck = { ok: true } | { ok: false; reason: "entries" | "size" };

export function checkArchive(
  zip: JSZip,
  limits = { entries: ARCHIVE_MAX_ENTRIES, bytes: ARCHIVE_MAX_EXPANDED_BYTES },
): ArchiveCheck {
  const entries = Object.values(zip.files) as unknown as EntryWithSize[];
  if (entries.length > limits.entries) return { ok: false, reason: "entries" };
  let total = 0;
  for (const entry of entries) {
    if (entry.dir) continue;
    // JSZip reads each entry's declared size from the central directory without inflating it.
    const size = entry._data?.uncompressedSize;
    if (typeof size !== "number" || !Number.isFinite(size)) return { ok: false, reason: "size" };
    total += size;
    if (total > limits.bytes) return { ok: false, reason: "size" };
  }
  return { ok: true };
}
