// Small HTTP toolkit for the dev server: replies, body reading and path patterns.
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Readable } from "node:stream";
import { ApiError, failEnvelope, okEnvelope } from "./envelope.ts";

/** A reply that is not an envelope (HTML pages, files, deliberate faults). */
export class RawReply {
  constructor(
    readonly status: number,
    readonly body: string | Buffer,
    readonly headers: Record<string, string> = {},
  ) {}
}

/** A reply whose body streams from a readable (files); a read failure cuts the answer short. */
export class StreamReply {
  constructor(
    readonly status: number,
    readonly stream: Readable,
    readonly headers: Record<string, string> = {},
  ) {}
}

export const htmlReply = (html: string, status = 200) =>
  new RawReply(status, html, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" });

export function sendJSON(res: ServerResponse, status: number, value: unknown): void {
  const body = JSON.stringify(value);
  res.writeHead(status, { "Content-Type": "application/json; charset=utf-8", "Cache-Control": "no-store" });
  res.end(body);
}

export function sendRaw(res: ServerResponse, reply: RawReply): void {
  res.writeHead(reply.status, reply.headers);
  res.end(reply.body);
}

/** Writes what a route handler produced: a raw reply, or data wrapped in a success envelope. */
export function sendResult(res: ServerResponse, result: unknown): void {
  if (result instanceof StreamReply) {
    res.writeHead(result.status, result.headers);
    result.stream.on("error", () => res.destroy());
    res.on("close", () => result.stream.destroy());
    result.stream.pipe(res);
  } else if (result instanceof RawReply) sendRaw(res, result);
  else sendJSON(res, 200, okEnvelope(result));
}

export function sendError(res: ServerResponse, err: unknown): void {
  if (err instanceof ApiError) {
    sendJSON(res, err.status, failEnvelope(err.message, err.code));
    return;
  }
  sendJSON(res, 500, failEnvelope("internal error", 50000));
}

export const MAX_BODY_BYTES = 16 * 1024 * 1024;

export async function readBody(req: IncomingMessage, limit = MAX_BODY_BYTES): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new ApiError(413, "request body too large", 41300);
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

/**
 * The body as a value: JSON for JSON requests, an object of fields for form posts, undefined when
 * empty, the raw bytes otherwise (multipart uploads are left to the feature that takes them).
 */
export function parseBody(contentType: string | undefined, raw: Buffer): unknown {
  if (raw.length === 0) return undefined;
  const type = (contentType ?? "").split(";")[0].trim().toLowerCase();
  if (type === "application/json" || type.endsWith("+json")) {
    try {
      return JSON.parse(raw.toString("utf8"));
    } catch {
      throw new ApiError(400, "request body is not valid JSON", 40001);
    }
  }
  if (type === "application/x-www-form-urlencoded") {
    return Object.fromEntries(new URLSearchParams(raw.toString("utf8")));
  }
  return raw;
}

export interface PathPattern {
  match(path: string): Record<string, string> | null;
}

/**
 * "/sessions/:id/messages" style patterns; a parameter matches one non-empty segment (decoded). A
 * last segment "*name" matches the rest of the path, possibly empty or with "/" (decoded).
 */
export function compilePath(pattern: string): PathPattern {
  const keys: string[] = [];
  const source = pattern
    .split("/")
    .map((seg, index) => {
      if (seg.startsWith(":")) {
        keys.push(seg.slice(1));
        return `${index > 0 ? "/" : ""}([^/]+)`;
      }
      if (seg.startsWith("*")) {
        keys.push(seg.slice(1));
        return "(?:/(.*))?";
      }
      return `${index > 0 ? "/" : ""}${seg.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`;
    })
    .join("");
  const regex = new RegExp(`^${source}/?$`);
  return {
    match(path) {
      const m = regex.exec(path);
      if (!m) return null;
      const params: Record<string, string> = {};
      try {
        keys.forEach((k, i) => (params[k] = decodeURIComponent(m[i + 1] ?? "")));
      } catch {
        return null;
      }
      return params;
    },
  };
}

export function bearerToken(req: IncomingMessage): string | null {
  const value = req.headers.authorization;
  if (!value) return null;
  const m = /^Bearer\s+(\S+)\s*$/i.exec(value);
  return m ? m[1] : null;
}
