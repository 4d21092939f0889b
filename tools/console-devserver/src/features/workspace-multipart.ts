// A streaming reader for one-file multipart uploads: the file part goes to disk as it arrives,
// never held in memory whole. Small text fields are kept (up to a limit).
import type { WriteStream } from "node:fs";
import type { IncomingMessage } from "node:http";
import { ApiError, badRequest } from "../envelope.ts";

export const MAX_PART_HEADER_BYTES = 16 * 1024;
export const MAX_FIELD_BYTES = 64 * 1024;

export interface ReceivedFile {
  fieldName: string;
  fileName: string;
  contentType: string;
  size: number;
}

export interface MultipartResult {
  file: ReceivedFile | null;
  fields: Record<string, string>;
}

export function boundaryOf(contentType: string | undefined): string {
  const type = contentType ?? "";
  if (!/^multipart\/form-data\s*;/i.test(type)) throw badRequest("the upload must be multipart/form-data");
  const match = /;\s*boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(type);
  const boundary = match?.[1] ?? match?.[2] ?? "";
  if (boundary === "" || boundary.length > 200) throw badRequest("the multipart boundary is missing or too long");
  return boundary;
}

function headerParams(block: string): { name: string; fileName: string | null; contentType: string } {
  let name = "";
  let fileName: string | null = null;
  let contentType = "application/octet-stream";
  for (const line of block.split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim().toLowerCase();
    const value = line.slice(colon + 1).trim();
    if (key === "content-type") contentType = value;
    if (key !== "content-disposition") continue;
    const extended = /;\s*filename\*\s*=\s*utf-8''([^;]*)/i.exec(value);
    const plain = /;\s*filename\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)/i.exec(value);
    const field = /;\s*name\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)/i.exec(value);
    const unquote = (v: string) => (v.startsWith('"') && v.endsWith('"') ? v.slice(1, -1).replace(/\\(.)/g, "$1") : v.trim());
    if (field) name = unquote(field[1]);
    if (extended) {
      try {
        fileName = decodeURIComponent(extended[1]);
      } catch {
        throw badRequest("the file name is not valid percent-encoded UTF-8");
      }
    } else if (plain) fileName = unquote(plain[1]);
  }
  return { name, fileName, contentType };
}

/**
 * Reads the request's multipart body. The part named `fileField` is written to `openFile()`'s
 * stream; a body that ends before its closing boundary is an error (the caller removes the file).
 */
export async function receiveMultipart(
  req: IncomingMessage,
  fileField: string,
  openFile: () => WriteStream,
  maxFileBytes: number,
): Promise<MultipartResult> {
  const boundary = boundaryOf(req.headers["content-type"]);
  const delimiter = Buffer.from(`\r\n--${boundary}`);
  const result: MultipartResult = { file: null, fields: {} };
  // The body starts with "--boundary"; pretend a CRLF came before it so every delimiter looks alike.
  let pending: Buffer = Buffer.from("\r\n");
  let state: "preamble" | "headers" | "body" | "done" = "preamble";
  let current: { name: string; fileName: string | null; contentType: string } | null = null;
  let sink: WriteStream | null = null;
  let field: Buffer[] = [];
  let fieldBytes = 0;
  let fileBytes = 0;

  const write = async (chunk: Buffer) => {
    if (chunk.length === 0) return;
    if (sink) {
      fileBytes += chunk.length;
      if (fileBytes > maxFileBytes) throw new ApiError(413, `the file is larger than ${maxFileBytes} bytes`, 41300);
      if (!sink.write(chunk)) await new Promise<void>((resolve, reject) => {
        sink!.once("drain", resolve);
        sink!.once("error", reject);
      });
    } else if (current) {
      fieldBytes += chunk.length;
      if (fieldBytes > MAX_FIELD_BYTES) throw badRequest(`form field ${current.name} is too large`);
      field.push(chunk);
    }
  };

  const endPart = async () => {
    if (sink) {
      const stream = sink;
      sink = null;
      await new Promise<void>((resolve, reject) => stream.end((err?: Error | null) => (err ? reject(err) : resolve())));
      result.file = { fieldName: current!.name, fileName: current!.fileName ?? "", contentType: current!.contentType, size: fileBytes };
    } else if (current) {
      result.fields[current.name] = Buffer.concat(field).toString("utf8");
    }
    current = null;
    field = [];
    fieldBytes = 0;
  };

  try {
  for await (const chunk of req) {
    pending = pending.length === 0 ? (chunk as Buffer) : Buffer.concat([pending, chunk as Buffer]);
    for (;;) {
      if (state === "done") break;
      if (state === "preamble" || state === "body") {
        const at = pending.indexOf(delimiter);
        if (at < 0) {
          // Keep what could be the start of a delimiter; the rest belongs to the part.
          const keep = Math.min(pending.length, delimiter.length - 1);
          if (state === "body") await write(pending.subarray(0, pending.length - keep));
          pending = pending.subarray(pending.length - keep);
          break;
        }
        if (pending.length < at + delimiter.length + 2) break;
        if (state === "body") {
          await write(pending.subarray(0, at));
          await endPart();
        }
        const after = pending.subarray(at + delimiter.length, at + delimiter.length + 2).toString("latin1");
        pending = pending.subarray(at + delimiter.length + 2);
        if (after === "--") state = "done";
        else if (after === "\r\n") state = "headers";
        else throw badRequest("malformed multipart body");
        continue;
      }
      // headers
      const end = pending.indexOf("\r\n\r\n");
      if (end < 0) {
        if (pending.length > MAX_PART_HEADER_BYTES) throw badRequest("multipart part headers are too large");
        break;
      }
      current = headerParams(pending.subarray(0, end).toString("utf8"));
      pending = pending.subarray(end + 4);
      if (current.fileName !== null && current.name === fileField) {
        if (result.file) throw badRequest("only one file can be uploaded at a time");
        fileBytes = 0;
        sink = openFile();
      } else if (current.fileName !== null) {
        current = { ...current, name: "" };
      }
      state = "body";
    }
  }
  } catch (error) {
    (sink as WriteStream | null)?.destroy();
    throw error;
  }
  if (state !== "done") {
    (sink as WriteStream | null)?.destroy();
    throw badRequest("the upload ended before the file was complete");
  }
  return result;
}
