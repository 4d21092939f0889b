// The attachments a user message carries in its parts, as chips to show above its text.
import type { ContentPart, Translate } from "@/features/sessions";

export type MessageAttachment =
  | { kind: "image"; name: string; size: number | null }
  | { kind: "file_ref"; name: string; reference: string; size: number | null }
  | { kind: "inline_file"; name: string; mediaType: string; data: string; size: number | null };

const IMAGE_DATA_URL = /^data:image\/(gif|jpeg|png|webp);base64,/i;

/** Bytes held by base-64 text (padding and blanks not counted). */
export function base64Size(text: string): number {
  const clean = text.replace(/\s/g, "");
  const padding = clean.endsWith("==") ? 2 : clean.endsWith("=") ? 1 : 0;
  return Math.max(0, Math.floor((clean.length * 3) / 4) - padding);
}

export function messageAttachments(parts: readonly ContentPart[], t: Translate): MessageAttachment[] {
  const out: MessageAttachment[] = [];
  let imageIndex = 0;
  for (const part of parts) {
    if (part.type === "image_url" && part.image_url) {
      imageIndex += 1;
      const url = part.image_url.url ?? "";
      const match = IMAGE_DATA_URL.exec(url);
      out.push({
        kind: "image",
        name: match
          ? t("sessions.attachments.imageFallbackNameWithExtension", {
              index: imageIndex,
              extension: match[1].toLowerCase(),
            })
          : t("sessions.attachments.imageFallbackName", { index: imageIndex }),
        size: match ? base64Size(url.slice(match[0].length)) : null,
      });
    } else if (part.type === "file" && part.file) {
      const { file_id: fileId, file_data: data, filename, media_type: mediaType, size } = part.file;
      const name = filename?.trim() || t("sessions.attachments.fileFallbackName");
      if (fileId) {
        out.push({ kind: "file_ref", name, reference: `#{file:${fileId}}`, size: size ?? null });
      } else if (data) {
        out.push({
          kind: "inline_file",
          name,
          mediaType: mediaType || "application/octet-stream",
          data,
          size: size ?? base64Size(data),
        });
      }
    }
  }
  return out;
}

export function formatBytes(size: number): string {
  if (size < 1024) return `${size} B`;
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} KB`;
  return `${(size / (1024 * 1024)).toFixed(1)} MB`;
}

/** The inline file's bytes, saved under its name (never opened in the page). */
export function inlineFileBlob(data: string): Blob | null {
  try {
    const binary = atob(data.replace(/\s/g, ""));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return new Blob([bytes], { type: "application/octet-stream" });
  } catch {
    return null;
  }
}
