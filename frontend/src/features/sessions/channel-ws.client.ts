// The channel client: one long-lived socket to the console server, bound to
// one session at a time. It authenticates, reconnects every 1.5 s while
// started, sends the five client messages and turns every inbound frame into
// a typed event for its listeners. It never queues or retries a send.
import { authService } from "@orvane/business/auth/auth-service";
import { t as consoleTranslate } from "@orvane/business/i18n/instance";
import { createRandomID } from "@orvane/business/lib/random-id";
import {
  AUTH_FAILED_CODE,
  decodeEnvelope,
  encodeFrame,
  envelopeToEvent,
  readAuthAck,
  readErrorPayload,
  type ChannelEnvelope,
  type ChannelEvent,
} from "./channel-protocol";
import type { Translate } from "./timeline-node";
import { getChannelURLResolver, type ChannelURLResolver } from "./channel-url";
import { registerAuthResetHook } from "@/boot/auth-reset-hooks";

export const RECONNECT_DELAY_MS = 1500;
export const AUTH_DEADLINE_MS = 8000;
const SOCKET_OPEN = 1;

/** The part of the WebSocket interface the client uses (the browser's and the `ws` package's both fit). */
export interface ChannelSocket {
  readonly readyState: number;
  binaryType?: string;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  addEventListener(type: string, listener: (event: { data?: unknown }) => void): void;
  removeEventListener(type: string, listener: (event: { data?: unknown }) => void): void;
}
export type ChannelSocketConstructor = new (url: string) => ChannelSocket;

export interface ChannelAuth {
  getAccessToken(): Promise<string>;
  getChannelType(): string;
  getTerminalID(): string;
  expire(): void;
}

export type ChannelListener = (event: ChannelEvent) => void;

export type ChannelErrorKey =
  | "channel.unavailable"
  | "channel.authFailed"
  | "channel.authTimeout"
  | "channel.connectionFailed"
  | "channel.connectionClosed";

/** A failed connection step or send; `key` names the text shown for it. */
export class ChannelError extends Error {
  constructor(
    readonly key: ChannelErrorKey | "",
    message: string,
  ) {
    super(message);
    this.name = "ChannelError";
  }
}

export interface ChannelClientOptions {
  auth: ChannelAuth;
  /** The WebSocket class; the page's own by default. */
  WebSocket?: ChannelSocketConstructor;
  randomId?: () => string;
  translate?: Translate;
  /** Returns the resolver installed at boot (read on every connection attempt). */
  urlResolver?: () => ChannelURLResolver | null;
  /** The page's location, for the default socket address. */
  location?: () => { protocol: string; host: string };
  reconnectDelayMs?: number;
  authDeadlineMs?: number;
}

type Timer = ReturnType<typeof setTimeout>;

export class ChannelClient {
  private readonly listeners = new Set<ChannelListener>();
  private socket: ChannelSocket | null = null;
  private authenticated = false;
  private connectPromise: Promise<void> | null = null;
  private started = false;
  private stopped = false;
  private reconnectTimeoutId: Timer | null = null;
  private authTimeoutId: Timer | null = null;
  channelId = "";
  connectionId = "";
  sessionId = "";
  // Increased by stop(): an attempt or socket of an older generation changes nothing.
  private generation = 0;
  private abortAttempt: (() => void) | null = null;
  private detachSocket: (() => void) | null = null;

  private readonly auth: ChannelAuth;
  private readonly randomId: () => string;
  private readonly translate: Translate;
  private readonly reconnectDelayMs: number;
  private readonly authDeadlineMs: number;

  constructor(private readonly options: ChannelClientOptions) {
    this.auth = options.auth;
    this.randomId = options.randomId ?? createRandomID;
    this.translate = options.translate ?? ((key) => key);
    this.reconnectDelayMs = options.reconnectDelayMs ?? RECONNECT_DELAY_MS;
    this.authDeadlineMs = options.authDeadlineMs ?? AUTH_DEADLINE_MS;
  }

  /** Whether the socket is open and authenticated. */
  get connected(): boolean {
    return this.authenticated && this.socket?.readyState === SOCKET_OPEN;
  }

  get isStarted(): boolean {
    return this.started;
  }

  subscribe(listener: ChannelListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Binds the client to a session and connects; switching sessions closes the old socket first. */
  async start(sessionId: string): Promise<void> {
    const id = sessionId.trim();
    if (!id) throw this.error("channel.unavailable");
    if (this.started && this.sessionId === id) return this.ensureConnected();
    if (this.started || this.socket || this.connectPromise) this.stop();
    this.sessionId = id;
    this.started = true;
    this.stopped = false;
    return this.ensureConnected();
  }

  stop(): void {
    this.started = false;
    this.stopped = true;
    this.authenticated = false;
    this.channelId = "";
    this.connectionId = "";
    this.sessionId = "";
    this.generation += 1;
    this.clearReconnect();
    this.clearAuthDeadline();
    const abort = this.abortAttempt;
    this.abortAttempt = null;
    abort?.();
    this.connectPromise = null;
    this.detachSocket?.();
    this.detachSocket = null;
    const socket = this.socket;
    this.socket = null;
    closeQuietly(socket);
  }

  ensureConnected(): Promise<void> {
    if (this.connected) return Promise.resolve();
    if (this.connectPromise) return this.connectPromise;
    const generation = this.generation;
    const attempt = this.handshake(generation)
      .catch((error: unknown) => {
        if (generation === this.generation) this.onConnectionFailure();
        throw error;
      })
      .finally(() => {
        if (this.connectPromise === attempt) this.connectPromise = null;
      });
    this.connectPromise = attempt;
    return attempt;
  }

  /** Sends a user message; resolves to its client message id. */
  async sendChatMessage(sessionId: string, content: unknown): Promise<string> {
    const id = this.randomId();
    await this.send("chat.message", chatMessagePayload(id, sessionId, content), id);
    return id;
  }

  /** The same frame as a chat message; used for approval replies. */
  async sendChatControlMessage(sessionId: string, content: unknown): Promise<void> {
    const id = this.randomId();
    await this.send("chat.message", chatMessagePayload(id, sessionId, content), id);
  }

  async sendChatInterrupt(sessionId: string): Promise<void> {
    await this.send("chat.interrupt", { session_id: sessionId });
  }

  async sendChatDeleteGuidance(sessionId: string, guidanceId: string): Promise<void> {
    await this.send("chat.delete_guidance", { guidance_id: guidanceId, session_id: sessionId });
  }

  async sendSessionSyncRequest(sessionId: string, lastMessageId: string): Promise<void> {
    await this.send("session.sync_request", { last_message_id: lastMessageId, session_id: sessionId });
  }

  private async send(type: string, payload: Record<string, unknown>, msgId = this.randomId()): Promise<void> {
    await this.ensureConnected();
    const socket = this.socket;
    if (!socket || socket.readyState !== SOCKET_OPEN) throw this.error("channel.unavailable");
    socket.send(encodeFrame(type, msgId, payload));
  }

  private error(key: ChannelErrorKey): ChannelError {
    return new ChannelError(key, this.translate(key));
  }

  private emit(event: ChannelEvent): void {
    for (const listener of [...this.listeners]) listener(event);
  }

  private async resolveURL(): Promise<string> {
    const resolver = this.options.urlResolver?.() ?? null;
    let url: string | null | undefined = "";
    if (resolver) {
      try {
        url = await resolver();
      } catch {
        url = "";
      }
    }
    if (url) return url;
    const location = this.options.location?.() ?? globalThis.location;
    const scheme = location?.protocol === "https:" ? "wss:" : "ws:";
    return `${scheme}//${location?.host ?? ""}/api/ws/channel`;
  }

  private async handshake(generation: number): Promise<void> {
    let token: string;
    let url: string;
    try {
      [token, url] = await Promise.all([this.auth.getAccessToken(), this.resolveURL()]);
    } catch (cause) {
      // The auth service has already ended the sign-in.
      if (generation === this.generation) this.stop();
      throw cause instanceof Error ? cause : new ChannelError("", String(cause));
    }
    if (generation !== this.generation) throw this.error("channel.connectionClosed");

    const SocketClass = this.options.WebSocket ?? (globalThis.WebSocket as unknown as ChannelSocketConstructor);
    let socket: ChannelSocket;
    try {
      socket = new SocketClass(url);
    } catch {
      throw this.error("channel.connectionFailed");
    }
    if ("binaryType" in socket) socket.binaryType = "arraybuffer";

    return new Promise<void>((resolve, reject) => {
      const frames = new FrameReader();
      let settled = false;
      const cleanup = () => {
        settled = true;
        socket.removeEventListener("open", onOpen);
        socket.removeEventListener("message", onMessage);
        socket.removeEventListener("error", onError);
        socket.removeEventListener("close", onClose);
        this.clearAuthDeadline();
        if (this.abortAttempt === abort) this.abortAttempt = null;
      };
      const fail = (error: Error, closeSocket: boolean) => {
        if (settled) return;
        cleanup();
        if (this.socket === socket) this.socket = null;
        if (closeSocket) closeQuietly(socket);
        reject(error);
      };
      const abort = () => fail(this.error("channel.connectionClosed"), true);
      const onOpen = () => {
        if (settled) return;
        this.socket = socket;
        socket.send(
          encodeFrame("client.auth", this.randomId(), {
            channel_type: this.auth.getChannelType(),
            session_id: this.sessionId,
            terminal_id: this.auth.getTerminalID(),
            token,
          }),
        );
        this.clearAuthDeadline();
        this.authTimeoutId = setTimeout(() => {
          this.authTimeoutId = null;
          fail(this.error("channel.authTimeout"), true);
        }, this.authDeadlineMs);
      };
      const onEnvelope = (envelope: ChannelEnvelope) => {
        if (settled) return;
        if (envelope.type === "client.auth_ack") {
          const ids = readAuthAck(envelope.payload);
          cleanup();
          this.authenticated = true;
          this.channelId = ids.channelId;
          this.connectionId = ids.connectionId;
          this.socket = socket;
          this.attachSteadyState(socket, frames);
          this.emit({ type: "connected", channelId: ids.channelId, connectionId: ids.connectionId });
          resolve();
          return;
        }
        if (envelope.type !== "error") return; // anything else before the acknowledgement is dropped
        const payload = readErrorPayload(envelope.payload);
        if (payload?.code === AUTH_FAILED_CODE) {
          fail(this.error("channel.authFailed"), true);
          this.endSignIn();
          return;
        }
        fail(payload?.message ? new ChannelError("", payload.message) : this.error("channel.authFailed"), true);
      };
      const onMessage = (event: { data?: unknown }) => frames.push(event.data, onEnvelope);
      const onError = () => fail(this.error("channel.connectionFailed"), true);
      const onClose = () => fail(this.error("channel.connectionClosed"), false);
      socket.addEventListener("open", onOpen);
      socket.addEventListener("message", onMessage);
      socket.addEventListener("error", onError);
      socket.addEventListener("close", onClose);
      this.abortAttempt = abort;
    });
  }

  private attachSteadyState(socket: ChannelSocket, frames: FrameReader): void {
    const onEnvelope = (envelope: ChannelEnvelope) => {
      if (socket !== this.socket) return;
      const event = envelopeToEvent(envelope);
      if (!event) return;
      if (event.type === "error" && event.code === AUTH_FAILED_CODE) {
        this.endSignIn();
        return;
      }
      this.emit(event);
    };
    const onMessage = (event: { data?: unknown }) => frames.push(event.data, onEnvelope);
    const onClose = () => {
      if (socket !== this.socket) return;
      detach();
      this.authenticated = false;
      this.connectionId = "";
      this.socket = null;
      this.onConnectionFailure();
    };
    const onError = () => {
      if (socket !== this.socket) return;
      this.onConnectionFailure();
    };
    const detach = () => {
      socket.removeEventListener("message", onMessage);
      socket.removeEventListener("close", onClose);
      socket.removeEventListener("error", onError);
      if (this.detachSocket === detach) this.detachSocket = null;
    };
    this.detachSocket?.();
    this.detachSocket = detach;
    socket.addEventListener("message", onMessage);
    socket.addEventListener("close", onClose);
    socket.addEventListener("error", onError);
  }

  /** "AUTH_FAILED": no reconnect, and the sign-in ends. */
  private endSignIn(): void {
    this.stop();
    this.auth.expire();
  }

  private onConnectionFailure(): void {
    if (!this.stopped) this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    if (!this.started || this.reconnectTimeoutId !== null) return;
    this.emit({ type: "connection_state", state: "reconnecting" });
    this.reconnectTimeoutId = setTimeout(() => {
      this.reconnectTimeoutId = null;
      this.ensureConnected().catch(() => {
        // the failure rule has already scheduled the next attempt
      });
    }, this.reconnectDelayMs);
  }

  private clearReconnect(): void {
    if (this.reconnectTimeoutId !== null) clearTimeout(this.reconnectTimeoutId);
    this.reconnectTimeoutId = null;
  }

  private clearAuthDeadline(): void {
    if (this.authTimeoutId !== null) clearTimeout(this.authTimeoutId);
    this.authTimeoutId = null;
  }
}

function chatMessagePayload(id: string, sessionId: string, content: unknown): Record<string, unknown> {
  return {
    client_message_id: id,
    message: { client_message_id: id, content, role: "user" },
    session_id: sessionId,
  };
}

function closeQuietly(socket: ChannelSocket | null): void {
  try {
    socket?.close();
  } catch {
    // already closed
  }
}

function readBlobText(blob: Blob): Promise<string> {
  if (typeof blob.text === "function") return blob.text();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsText(blob);
  });
}

/**
 * Decodes frames of one socket in arrival order. Text and bytes decode at
 * once; a blob is read first, and frames behind it wait for it.
 */
class FrameReader {
  private queue: Promise<void> | null = null;

  push(data: unknown, deliver: (envelope: ChannelEnvelope) => void): void {
    const isBlob = typeof Blob !== "undefined" && data instanceof Blob;
    if (!this.queue && !isBlob) {
      const envelope = decodeEnvelope(data);
      if (envelope) deliver(envelope);
      return;
    }
    const read = isBlob ? readBlobText(data as Blob).catch(() => null) : Promise.resolve(data);
    const run = (this.queue ?? Promise.resolve())
      .then(() => read)
      .then((payload) => {
        const envelope = payload === null ? null : decodeEnvelope(payload);
        if (envelope) deliver(envelope);
      })
      .finally(() => {
        if (this.queue === run) this.queue = null;
      });
    this.queue = run;
  }
}

/* ------------------------------------------------------------ the page's client */

let pageClient: ChannelClient | null = null;

/** The page's single channel client, created on first use. */
export function getChannelClient(): ChannelClient {
  pageClient ??= new ChannelClient({
    auth: authService,
    translate: (key, options) => consoleTranslate(key, options),
    urlResolver: getChannelURLResolver,
  });
  return pageClient;
}

// Every change of sign-in state stops the channel (a client that was never made has nothing to stop).
registerAuthResetHook("stop-channel", () => pageClient?.stop());
