// The channel socket (/api/ws/channel): one JSON envelope per text frame. The first client frame must
// be `client.auth` with a valid access token; the server answers `client.auth_ack`, or an `error`
// frame with code "AUTH_FAILED" and closes. After that, frames go to the handlers that features
// registered for their type.
import { randomBytes } from "node:crypto";
import type { IncomingMessage } from "node:http";
import { WebSocket, type RawData } from "ws";
import type { UserRecord } from "./auth/users.ts";

export interface Frame {
  type: string;
  v: number;
  msg_id: string;
  ts: number;
  payload: Record<string, unknown>;
}

export const PROTOCOL_VERSION = 1;
export const AUTH_DEADLINE_MS = 10_000;

/** A refusal a frame handler throws; it reaches the client as an `error` frame with this code. */
export class ChannelError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

export function messageId(): string {
  return randomBytes(16).toString("hex");
}

export function frameText(type: string, payload: Record<string, unknown>): string {
  return JSON.stringify({ type, v: PROTOCOL_VERSION, msg_id: messageId(), ts: Date.now(), payload });
}

export class ChannelConnection {
  readonly id = `conn_${randomBytes(8).toString("hex")}`;
  channelId = "";
  authenticated = false;
  user: UserRecord | null = null;
  signInId = "";
  sessionId = "";
  terminalId = "";
  channelType = "";
  /** Per-connection scratch space for features (keyed by feature name). */
  readonly state = new Map<string, unknown>();

  constructor(readonly socket: WebSocket) {}

  get open(): boolean {
    return this.socket.readyState === WebSocket.OPEN;
  }

  send(type: string, payload: Record<string, unknown>): boolean {
    return this.sendText(frameText(type, payload));
  }

  sendText(text: string): boolean {
    if (!this.open) return false;
    this.socket.send(text);
    return true;
  }

  sendError(code: string, message: string, sessionId = this.sessionId): boolean {
    return this.send("error", { code, message, session_id: sessionId });
  }

  close(code = 1000, reason = ""): void {
    if (this.socket.readyState === WebSocket.OPEN || this.socket.readyState === WebSocket.CONNECTING) {
      this.socket.close(code, reason);
    }
  }
}

export type FrameHandler = (conn: ChannelConnection, payload: Record<string, unknown>, frame: Frame) => void | Promise<void>;
export type ConnectionHook = (conn: ChannelConnection) => void;

export interface ChannelAuthenticator {
  /** The user and sign-in behind an access token, or null when it is not accepted. */
  authenticate(token: string): { user: UserRecord; signInId: string } | null;
  /** Whether a sign-in still exists (sign-out and revocation end it). */
  signInAlive(signInId: string): boolean;
}

/** Which connections a control call or a feature addresses; empty fields match everything. */
export interface ConnectionFilter {
  session_id?: string;
  user_id?: string;
  user_name?: string;
  connection_id?: string;
  sign_in_id?: string;
}

export class ChannelHub {
  readonly connections = new Set<ChannelConnection>();
  private readonly handlers = new Map<string, FrameHandler>();
  private readonly openHooks: ConnectionHook[] = [];
  private readonly closeHooks: ConnectionHook[] = [];

  constructor(private readonly auth: ChannelAuthenticator) {}

  on(type: string, handler: FrameHandler): void {
    if (type === "client.auth") throw new Error("client.auth is handled by the channel itself");
    if (this.handlers.has(type)) throw new Error(`a handler for ${type} is already registered`);
    this.handlers.set(type, handler);
  }

  onOpen(hook: ConnectionHook): void {
    this.openHooks.push(hook);
  }

  onClose(hook: ConnectionHook): void {
    this.closeHooks.push(hook);
  }

  select(filter: ConnectionFilter = {}): ChannelConnection[] {
    return [...this.connections].filter(
      (c) =>
        c.authenticated &&
        (!filter.session_id || c.sessionId === filter.session_id) &&
        (!filter.user_id || c.user?.id === filter.user_id) &&
        (!filter.user_name || c.user?.user_name === filter.user_name) &&
        (!filter.connection_id || c.id === filter.connection_id) &&
        (!filter.sign_in_id || c.signInId === filter.sign_in_id),
    );
  }

  /** Sends one frame to every authenticated connection bound to the session. */
  sendToSession(sessionId: string, type: string, payload: Record<string, unknown>): number {
    const text = frameText(type, payload);
    return this.select({ session_id: sessionId }).filter((c) => c.sendText(text)).length;
  }

  /** Ends the connections of a sign-in that no longer exists, telling them first. */
  refuseSignIn(signInId: string): number {
    const conns = this.select({ sign_in_id: signInId });
    for (const c of conns) {
      c.sendError("AUTH_FAILED", "sign-in ended");
      c.close(4001, "sign-in ended");
    }
    return conns.length;
  }

  attach(socket: WebSocket, _req: IncomingMessage): ChannelConnection {
    const conn = new ChannelConnection(socket);
    this.connections.add(conn);
    const deadline = setTimeout(() => {
      if (!conn.authenticated) conn.close(1008, "authentication timed out");
    }, AUTH_DEADLINE_MS);
    deadline.unref();
    // Frames are handled one after another per connection, in arrival order.
    let queue: Promise<void> = Promise.resolve();
    socket.on("message", (data: RawData, isBinary: boolean) => {
      queue = queue.then(() => this.receive(conn, data, isBinary)).catch(() => undefined);
    });
    socket.on("close", () => {
      clearTimeout(deadline);
      this.connections.delete(conn);
      if (conn.authenticated) for (const hook of this.closeHooks) safely(() => hook(conn));
    });
    socket.on("error", () => conn.close(1011));
    return conn;
  }

  private async receive(conn: ChannelConnection, data: RawData, isBinary: boolean): Promise<void> {
    const frame = decodeFrame(data, isBinary);
    if (!frame) {
      conn.sendError("unsupported_packet", "frames must be JSON objects with a type");
      return;
    }
    if (frame.v !== PROTOCOL_VERSION) {
      conn.sendError("protocol_version_mismatch", `protocol version ${PROTOCOL_VERSION} expected`);
      return;
    }
    if (!conn.authenticated) {
      if (frame.type !== "client.auth") {
        conn.sendError("channel_not_ready", "the first frame must be client.auth");
        conn.close(1008, "not authenticated");
        return;
      }
      this.authenticate(conn, frame.payload);
      return;
    }
    if (!this.auth.signInAlive(conn.signInId)) {
      this.refuseSignIn(conn.signInId);
      return;
    }
    if (frame.type === "client.auth") {
      conn.sendError("UNSUPPORTED", "already authenticated");
      return;
    }
    const handler = this.handlers.get(frame.type);
    if (!handler) {
      conn.sendError("UNSUPPORTED", `unsupported message type: ${frame.type}`, str(frame.payload.session_id));
      return;
    }
    try {
      await handler(conn, frame.payload, frame);
    } catch (err) {
      if (err instanceof ChannelError) conn.sendError(err.code, err.message, str(frame.payload.session_id));
      else conn.sendError("BRAIN_HANDLE_FAILED", (err as Error)?.message || "request failed", str(frame.payload.session_id));
    }
  }

  private authenticate(conn: ChannelConnection, payload: Record<string, unknown>): void {
    const token = str(payload.token);
    const found = token ? this.auth.authenticate(token) : null;
    if (!found) {
      conn.sendError("AUTH_FAILED", "invalid or expired access token", str(payload.session_id));
      conn.close(4001, "authentication failed");
      return;
    }
    conn.authenticated = true;
    conn.user = found.user;
    conn.signInId = found.signInId;
    conn.sessionId = str(payload.session_id).trim();
    conn.terminalId = str(payload.terminal_id);
    conn.channelType = str(payload.channel_type) || "web";
    conn.channelId = `${conn.channelType}:${found.user.id}`;
    conn.send("client.auth_ack", { channel_id: conn.channelId, connection_id: conn.id });
    for (const hook of this.openHooks) safely(() => hook(conn));
  }

  closeAll(): void {
    for (const c of this.connections) c.socket.terminate();
    this.connections.clear();
  }
}

function str(v: unknown): string {
  return typeof v === "string" ? v : "";
}

function safely(fn: () => void): void {
  try {
    fn();
  } catch {
    // a failing hook must not take the connection down
  }
}

export function decodeFrame(data: RawData, _isBinary: boolean): Frame | null {
  let text: string;
  if (Array.isArray(data)) text = Buffer.concat(data).toString("utf8");
  else text = Buffer.from(data as ArrayBuffer).toString("utf8");
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.type !== "string" || v.type === "") return null;
  const payload = typeof v.payload === "object" && v.payload !== null && !Array.isArray(v.payload) ? (v.payload as Record<string, unknown>) : {};
  return {
    type: v.type,
    v: typeof v.v === "number" ? v.v : PROTOCOL_VERSION,
    msg_id: typeof v.msg_id === "string" ? v.msg_id : "",
    ts: typeof v.ts === "number" ? v.ts : 0,
    payload,
  };
}
