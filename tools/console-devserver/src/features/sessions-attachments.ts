// Session attachments of the dev server: upload formats and limits, local uploads (multipart field
// "file"), workspace files, the session's attachment list with its processing states, resolving
// file references, and reprocessing. Documents and images are ready at once; other files go
// "pending", then "processing", then "done" (a file whose name contains "fail" ends "failed", one
// whose name contains "huge" ends "too_large").
import { createHash, randomBytes } from "node:crypto";
import { ApiError, badRequest, notFound } from "../envelope.ts";
import type { FeatureContext } from "./registry.ts";

export interface UploadCapability {
  kind: string;
  extensions: string[];
  media_types: string[];
  max_source_bytes: number;
}

const MB = 1024 * 1024;
export const UPLOAD_CAPABILITIES: UploadCapability[] = [
  { kind: "image", extensions: [".png", ".jpg", ".jpeg", ".webp"], media_types: ["image/png", "image/jpeg", "image/webp"], max_source_bytes: 10 * MB },
  { kind: "pdf", extensions: [".pdf"], media_types: ["application/pdf"], max_source_bytes: 20 * MB },
  {
    kind: "word",
    extensions: [".docx"],
    media_types: ["application/vnd.openxmlformats-officedocument.wordprocessingml.document"],
    max_source_bytes: 20 * MB,
  },
  {
    kind: "presentation",
    extensions: [".pptx"],
    media_types: ["application/vnd.openxmlformats-officedocument.presentationml.presentation"],
    max_source_bytes: 20 * MB,
  },
  {
    kind: "excel",
    extensions: [".xlsx", ".csv", ".tsv"],
    media_types: ["application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "text/csv", "text/tab-separated-values"],
    max_source_bytes: 20 * MB,
  },
  { kind: "html", extensions: [".html", ".htm"], media_types: ["text/html"], max_source_bytes: 5 * MB },
  {
    kind: "text",
    extensions: [".txt", ".md", ".json", ".log", ".xml", ".yaml", ".yml", ".css", ".js", ".jsx", ".ts", ".tsx", ".go", ".py", ".java", ".c", ".cc", ".cpp", ".h", ".hpp", ".rs", ".sh", ".sql"],
    media_types: ["text/plain", "text/markdown", "application/json", "application/xml", "text/xml", "application/yaml", "text/css", "text/javascript"],
    max_source_bytes: 2 * MB,
  },
];

export interface AttachmentRecord {
  file_id: string;
  file_ref: string;
  display_name: string;
  filename: string;
  kind: string;
  media_type: string;
  path: string;
  processing_error: string;
  source_hash: string;
  size: number;
  processing_status: "pending" | "processing" | "partial" | "done" | "failed" | "too_large";
  session_id: string;
}

/** The one file of a multipart form field `file`, or null. */
export function readMultipartFile(contentType: string, body: Buffer): { filename: string; mediaType: string; data: Buffer } | null {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType);
  if (!boundary) return null;
  const delimiter = Buffer.from(`--${boundary[1] ?? boundary[2]}`);
  let at = body.indexOf(delimiter);
  while (at >= 0) {
    const headerStart = at + delimiter.length + 2;
    const headerEnd = body.indexOf("\r\n\r\n", headerStart);
    if (headerEnd < 0) return null;
    const next = body.indexOf(delimiter, headerEnd);
    if (next < 0) return null;
    const headers = body.subarray(headerStart, headerEnd).toString("utf8");
    const disposition = /content-disposition:[^\r\n]*\bname="([^"]*)"(?:[^\r\n]*\bfilename="([^"]*)")?/i.exec(headers);
    if (disposition?.[1] === "file") {
      const type = /content-type:\s*([^\r\n]+)/i.exec(headers)?.[1].trim() ?? "application/octet-stream";
      return { filename: disposition[2] ?? "file", mediaType: type, data: body.subarray(headerEnd + 4, next - 2) };
    }
    at = next;
  }
  return null;
}

function capabilityFor(filename: string, mediaType: string): UploadCapability | null {
  const dot = filename.lastIndexOf(".");
  const ext = dot >= 0 ? filename.slice(dot).toLowerCase() : "";
  const type = mediaType.split(";")[0].trim().toLowerCase();
  return (
    UPLOAD_CAPABILITIES.find((c) => ext && c.extensions.includes(ext)) ??
    UPLOAD_CAPABILITIES.find((c) => c.media_types.includes(type)) ??
    null
  );
}

const READY_AT_ONCE = new Set(["image"]);

export function registerSessionAttachments(
  ctx: FeatureContext,
  ownSession: (userId: string, sessionId: string) => { id: string },
  processingMs: number,
): { clear(sessionId: string): void } {
  const bySession = new Map<string, AttachmentRecord[]>();
  const timers = new Set<ReturnType<typeof setTimeout>>();
  ctx.onClose(() => {
    for (const timer of timers) clearTimeout(timer);
  });
  const later = (ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      run();
    }, ms);
    timers.add(timer);
  };

  const startProcessing = (record: AttachmentRecord) => {
    record.processing_status = "pending";
    record.processing_error = "";
    later(processingMs, () => {
      record.processing_status = "processing";
      later(processingMs, () => {
        if (/fail/i.test(record.filename)) {
          record.processing_status = "failed";
          record.processing_error = "The document could not be read.";
        } else if (/huge/i.test(record.filename)) {
          record.processing_status = "too_large";
          record.processing_error = "The document is too large to process.";
        } else record.processing_status = "done";
      });
    });
  };

  const add = (sessionId: string, filename: string, mediaType: string, data: Buffer, path = ""): AttachmentRecord => {
    const capability = capabilityFor(filename, mediaType);
    if (!capability) throw badRequest(`unsupported file format: ${filename}`);
    if (data.length > capability.max_source_bytes) throw new ApiError(413, `file exceeds ${capability.max_source_bytes} bytes`, 41300);
    const fileId = randomBytes(8).toString("hex");
    const record: AttachmentRecord = {
      file_id: fileId,
      file_ref: `#{file:${fileId}}`,
      display_name: filename,
      filename,
      kind: capability.kind,
      media_type: mediaType.split(";")[0].trim() || "application/octet-stream",
      path: path || `workspace/sessions/${sessionId}/uploads/${filename}`,
      processing_error: "",
      source_hash: createHash("sha256").update(data).digest("hex").slice(0, 16),
      size: data.length,
      processing_status: "done",
      session_id: sessionId,
    };
    const small = capability.kind === "text" && data.length <= 8192;
    if (!READY_AT_ONCE.has(capability.kind) && !small) startProcessing(record);
    const list = bySession.get(sessionId) ?? [];
    list.push(record);
    bySession.set(sessionId, list);
    return record;
  };

  const uploadResult = (r: AttachmentRecord) => ({
    file_id: r.file_id,
    filename: r.filename,
    kind: r.kind,
    media_type: r.media_type,
    size: r.size,
    file_ref: r.file_ref,
    path: r.path,
    source_hash: r.source_hash,
  });
  const attachmentRecord = ({ session_id: _session, ...rest }: AttachmentRecord) => ({ ...rest, markdown_link: null, budget: null, artifacts: [] });

  ctx.route("GET", "/files/upload-capabilities", () => UPLOAD_CAPABILITIES);

  ctx.route("GET", "/sessions/:id/attachments", ({ user, params }) => {
    const session = ownSession(user!.id, params.id);
    return (bySession.get(session.id) ?? []).map(attachmentRecord);
  });

  ctx.route("POST", "/sessions/:id/attachments", ({ user, params, req, body }) => {
    const session = ownSession(user!.id, params.id);
    if (!Buffer.isBuffer(body)) throw badRequest("a multipart form with the field file is required");
    const file = readMultipartFile(req.headers["content-type"] ?? "", body);
    if (!file) throw badRequest("a multipart form with the field file is required");
    return uploadResult(add(session.id, file.filename, file.mediaType, file.data));
  });

  ctx.route("POST", "/sessions/:id/attachments/workspace", ({ user, params, body }) => {
    const session = ownSession(user!.id, params.id);
    const path = typeof (body as { path?: unknown })?.path === "string" ? (body as { path: string }).path.trim() : "";
    if (!path) throw badRequest("path is required");
    const name = path.split("/").pop() || "attachment";
    return uploadResult(add(session.id, name, "", Buffer.from(`workspace file ${path}\n`), path));
  });

  ctx.route("POST", "/sessions/:id/file-refs/resolve", ({ user, params, body }) => {
    ownSession(user!.id, params.id);
    const refs = (body as { refs?: unknown })?.refs;
    if (!Array.isArray(refs)) throw badRequest("refs must be a list");
    const ids = new Set(refs.map((ref) => /#\{file:([0-9a-f]+)\}/i.exec(String(ref))?.[1]?.toLowerCase()).filter(Boolean));
    const found = [...bySession.values()].flat().filter((r) => ids.has(r.file_id) && ownsRecord(user!.id, r));
    return { attachments: found.map(attachmentRecord) };
  });

  const ownsRecord = (userId: string, record: AttachmentRecord) => {
    try {
      ownSession(userId, record.session_id);
      return true;
    } catch {
      return false;
    }
  };

  ctx.route("POST", "/sessions/:id/attachments/:fileId/process", ({ user, params }) => {
    const session = ownSession(user!.id, params.id);
    const record = (bySession.get(session.id) ?? []).find((r) => r.file_id === params.fileId);
    if (!record) throw notFound("attachment not found");
    startProcessing(record);
    return { attachment: attachmentRecord(record) };
  });

  return { clear: (sessionId) => bySession.delete(sessionId) };
}
