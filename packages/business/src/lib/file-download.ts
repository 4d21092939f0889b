// Saving files from the page: the name a download answer gives, and handing bytes or text to the
// browser's download through a clicked link.

const EXTENDED = /(?:^|;)\s*filename\*\s*=\s*([^;]*)/i;
const PLAIN = /(?:^|;)\s*filename\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)/i;

function decodeExtended(value: string): string {
  const match = /^([^']*)'[^']*'(.*)$/.exec(value.trim());
  if (!match || match[1].toLowerCase() !== "utf-8") return "";
  try {
    return decodeURIComponent(match[2]);
  } catch {
    return "";
  }
}

function decodePlain(value: string): string {
  const trimmed = value.trim();
  if (trimmed.startsWith('"') && trimmed.endsWith('"') && trimmed.length >= 2) {
    return trimmed.slice(1, -1).replace(/\\(.)/g, "$1");
  }
  return trimmed;
}

/** The file name of a `Content-Disposition` header: the UTF-8 extended name, else the plain one, else `fallback`. */
export function fileNameFromContentDisposition(header: string | null | undefined, fallback: string): string {
  const value = header ?? "";
  const extended = EXTENDED.exec(value);
  const fromExtended = extended ? decodeExtended(extended[1]).trim() : "";
  if (fromExtended) return fromExtended;
  const plain = PLAIN.exec(value);
  const fromPlain = plain ? decodePlain(plain[1]).trim() : "";
  return fromPlain || fallback;
}

/** The last segment of a workspace path, else "download". */
export function downloadNameFallback(path: string): string {
  return path.split("/").filter(Boolean).pop() || "download";
}

const REVOKE_AFTER_MS = 30_000;
const DATA_URL_LIMIT = 256 * 1024;

function clickLink(href: string, fileName: string): void {
  const link = document.createElement("a");
  link.href = href;
  link.download = fileName;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
}

/** Saves bytes under `fileName`; false when the environment cannot create object URLs. */
export function saveBytes(bytes: Blob, fileName: string): boolean {
  if (typeof URL.createObjectURL !== "function") return false;
  const url = URL.createObjectURL(bytes);
  clickLink(url, fileName);
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
  return true;
}

/** Saves text the console made itself: as a data URL when short, else as bytes. */
export function saveText(text: string, fileName: string, mediaType = "text/plain;charset=utf-8"): boolean {
  const dataURL = `data:${mediaType},${encodeURIComponent(text)}`;
  if (dataURL.length <= DATA_URL_LIMIT) {
    clickLink(dataURL, fileName);
    return true;
  }
  return saveBytes(new Blob([text], { type: mediaType }), fileName);
}

/** Reads a download answer into bytes with the name it gives. */
export async function readDownload(response: Response, fallback: string): Promise<{ bytes: Blob; fileName: string }> {
  const fileName = fileNameFromContentDisposition(response.headers.get("Content-Disposition"), fallback);
  return { bytes: await response.blob(), fileName };
}
