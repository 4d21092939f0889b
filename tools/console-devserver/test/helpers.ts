import { WebSocket } from "ws";
import type { DevServer } from "../src/server.ts";

export interface Reply {
  status: number;
  body: any;
  text: string;
}

export async function call(
  server: DevServer,
  path: string,
  init: { method?: string; body?: unknown; token?: string; headers?: Record<string, string> } = {},
): Promise<Reply> {
  const headers: Record<string, string> = { Accept: "application/json", ...init.headers };
  if (init.token) headers.Authorization = `Bearer ${init.token}`;
  let body: string | undefined;
  if (init.body !== undefined) {
    headers["Content-Type"] ??= "application/json";
    body = typeof init.body === "string" ? init.body : JSON.stringify(init.body);
  }
  const res = await fetch(server.url + path, { method: init.method ?? (body ? "POST" : "GET"), headers, body });
  const text = await res.text();
  let parsed: unknown = undefined;
  try {
    parsed = JSON.parse(text);
  } catch {
    // not JSON: callers look at `text`
  }
  return { status: res.status, body: parsed, text };
}

export async function signIn(server: DevServer, username = "demo", password = "orvane-demo") {
  const r = await call(server, "/api/v1/auth/token", { body: { grant_type: "password", username, password, terminal_id: "t1", channel_type: "web" } });
  if (r.status !== 200 || r.body?.code !== 1) throw new Error(`sign-in failed: ${r.status} ${r.text}`);
  return r.body.payload as { access_token: string; refresh_token: string; expires_in: number; expires_at: number };
}

/** A channel socket that records every frame it receives. */
export class TestSocket {
  readonly frames: any[] = [];
  closeCode: number | null = null;
  private waiters: (() => void)[] = [];

  private constructor(readonly ws: WebSocket) {
    ws.on("message", (data) => {
      let frame: any;
      try {
        frame = JSON.parse(String(data));
      } catch {
        frame = { type: "(not json)", text: String(data) };
      }
      this.frames.push(frame);
      this.wake();
    });
    ws.on("close", (code) => {
      this.closeCode = code;
      this.wake();
    });
  }

  static async open(server: DevServer, origin?: string): Promise<TestSocket> {
    const ws = new WebSocket(server.url.replace("http:", "ws:") + "/api/ws/channel", origin ? { origin } : {});
    const socket = new TestSocket(ws);
    await new Promise<void>((resolve, reject) => {
      ws.once("open", () => resolve());
      ws.once("error", reject);
    });
    return socket;
  }

  send(type: string, payload: Record<string, unknown>, extra: Record<string, unknown> = {}) {
    this.ws.send(JSON.stringify({ type, v: 1, msg_id: "m", ts: Date.now(), payload, ...extra }));
  }

  /** Waits until a frame of the type has arrived (or the socket closed) and returns it. */
  async next(type: string, timeoutMs = 3000): Promise<any> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = this.frames.find((f) => f.type === type);
      if (found) return found;
      if (this.closeCode !== null) throw new Error(`socket closed (${this.closeCode}) before ${type}`);
      if (Date.now() > deadline) throw new Error(`no ${type} frame within ${timeoutMs} ms`);
      await new Promise<void>((resolve) => {
        const t = setTimeout(resolve, 50);
        this.waiters.push(() => {
          clearTimeout(t);
          resolve();
        });
      });
    }
  }

  async closed(timeoutMs = 3000): Promise<number> {
    const deadline = Date.now() + timeoutMs;
    while (this.closeCode === null) {
      if (Date.now() > deadline) throw new Error("socket not closed");
      await new Promise((r) => setTimeout(r, 20));
    }
    return this.closeCode;
  }

  close() {
    this.ws.terminate();
  }

  private wake() {
    const w = this.waiters;
    this.waiters = [];
    w.forEach((f) => f());
  }
}
