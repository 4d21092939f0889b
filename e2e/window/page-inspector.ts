// Scripts in the client's page without an automation session. WebKit runs a page driven by
// WebKitWebDriver in an ephemeral network session of its own, where some features (notifications)
// are never allowed; a test of such a feature starts the client as a user would, with WebKit's
// remote inspector served on a loopback port (WEBKIT_INSPECTOR_HTTP_SERVER), and runs its page
// scripts through the inspector's protocol: Runtime.evaluate sent to the page target.
import { randomBytes } from "node:crypto";
import { request } from "node:http";
import type { Socket } from "node:net";
import { pollScript } from "./webdriver.ts";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** The largest frame the inspector is expected to send (page script results are small). */
const MAX_FRAME_BYTES = 16 * 1024 * 1024;

/** A text-only WebSocket client: enough for the inspector's JSON messages. */
class TextSocket {
  private buffer = Buffer.alloc(0);

  constructor(
    private readonly socket: Socket,
    head: Buffer,
    private readonly onText: (text: string) => void,
  ) {
    // Errors end the connection; the calls waiting on it time out (nothing is thrown from a handler).
    socket.on("error", () => socket.destroy());
    socket.on("data", (chunk: Buffer) => this.receive(chunk));
    if (head.length) this.receive(head);
  }

  static open(port: number, path: string, onText: (text: string) => void): Promise<TextSocket> {
    return new Promise((resolve, reject) => {
      const req = request({
        host: "127.0.0.1",
        port,
        path,
        headers: {
          Connection: "Upgrade",
          Upgrade: "websocket",
          "Sec-WebSocket-Key": randomBytes(16).toString("base64"),
          "Sec-WebSocket-Version": "13",
        },
      });
      req.once("error", reject);
      req.once("response", (res) => reject(new Error(`inspector socket ${path}: HTTP ${res.statusCode}`)));
      req.once("upgrade", (_res, socket, head) => resolve(new TextSocket(socket, head, onText)));
      req.end();
    });
  }

  send(text: string): void {
    const data = Buffer.from(text, "utf8");
    const mask = randomBytes(4);
    let header: Buffer;
    if (data.length < 126) {
      header = Buffer.from([0x81, 0x80 | data.length]);
    } else if (data.length < 65_536) {
      header = Buffer.alloc(4);
      header[1] = 0x80 | 126;
      header.writeUInt16BE(data.length, 2);
    } else {
      header = Buffer.alloc(10);
      header[1] = 0x80 | 127;
      header.writeBigUInt64BE(BigInt(data.length), 2);
    }
    header[0] = 0x81; // final text frame
    for (let i = 0; i < data.length; i += 1) data[i] ^= mask[i % 4];
    this.socket.write(Buffer.concat([header, mask, data]));
  }

  close(): void {
    this.socket.destroy();
  }

  private receive(chunk: Buffer): void {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      if (this.buffer.length < 2) return;
      let length = this.buffer[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.buffer.length < 4) return;
        length = this.buffer.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.buffer.length < 10) return;
        length = Number(this.buffer.readBigUInt64BE(2));
        offset = 10;
      }
      if (length > MAX_FRAME_BYTES) {
        this.socket.destroy();
        return;
      }
      if (this.buffer.length < offset + length) return;
      const opcode = this.buffer[0] & 0x0f;
      const payload = this.buffer.subarray(offset, offset + length);
      this.buffer = this.buffer.subarray(offset + length);
      if (opcode === 1) this.onText(payload.toString("utf8"));
    }
  }
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

/** The client's page as the remote inspector shows it. */
export class PageInspector {
  private socket: TextSocket | null = null;
  private target: string | null = null;
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();

  private constructor(private readonly port: number) {}

  /** Connects to the first inspectable page once the client serves it (polls until `timeoutMs`). */
  static async connect(port: number, timeoutMs = 30_000): Promise<PageInspector> {
    const inspector = new PageInspector(port);
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        await inspector.open();
        return inspector;
      } catch (e) {
        inspector.close();
        if (Date.now() > deadline) throw new Error(`no inspectable page on port ${port}: ${String(e)}`);
        await sleep(250);
      }
    }
  }

  private async open(): Promise<void> {
    const listing = await fetch(`http://127.0.0.1:${this.port}/`).then((r) => r.text());
    const path = listing.match(/(\/socket\/\d+\/\d+\/WebPage)/)?.[1];
    if (!path) throw new Error("no page listed yet");
    this.socket = await TextSocket.open(this.port, path, (text) => this.dispatch(text));
    // The page target is announced once the first message arrives.
    this.socket.send(JSON.stringify({ id: 0, method: "Target.exists" }));
    const deadline = Date.now() + 10_000;
    while (!this.target) {
      if (Date.now() > deadline) throw new Error("the inspector announced no page target");
      await sleep(50);
    }
  }

  private dispatch(text: string): void {
    try {
      this.handle(text);
    } catch {
      // not a message of the protocol: ignored
    }
  }

  private handle(text: string): void {
    const message = JSON.parse(text) as {
      method?: string;
      params?: Record<string, unknown>;
    };
    const params = message.params ?? {};
    switch (message.method) {
      case "Target.targetCreated": {
        const info = params.targetInfo as { targetId: string; type: string; isProvisional?: boolean };
        if (info.type === "page" && !info.isProvisional) this.target = info.targetId;
        return;
      }
      case "Target.didCommitProvisionalTarget":
        this.target = String(params.newTargetId);
        return;
      case "Target.targetDestroyed":
        if (params.targetId === this.target) this.target = null;
        return;
      case "Target.dispatchMessageFromTarget": {
        const inner = JSON.parse(String(params.message)) as {
          id?: number;
          result?: { result?: { value?: unknown; description?: string }; wasThrown?: boolean };
          error?: { message?: string };
        };
        const waiting = inner.id === undefined ? undefined : this.pending.get(inner.id);
        if (!waiting) return;
        this.pending.delete(inner.id!);
        if (inner.error) waiting.reject(new Error(`inspector: ${inner.error.message}`));
        else if (inner.result?.wasThrown)
          waiting.reject(new Error(`page script threw: ${inner.result.result?.description}`));
        else waiting.resolve(inner.result?.result?.value);
        return;
      }
    }
  }

  /** Runs `script` as a function body in the page (`arguments` are `args`); its result by value. */
  execute<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    if (!this.socket || !this.target) return Promise.reject(new Error("no page target"));
    const id = this.nextId++;
    const expression = `(function () { ${script} }).apply(null, ${JSON.stringify(args)})`;
    const inner = { id, method: "Runtime.evaluate", params: { expression, returnByValue: true } };
    const reply = new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error("the page did not answer within 10 s"));
      }, 10_000);
      this.pending.set(id, {
        resolve: (v) => {
          clearTimeout(timer);
          resolve(v as T);
        },
        reject: (e) => {
          clearTimeout(timer);
          reject(e);
        },
      });
    });
    this.socket.send(
      JSON.stringify({
        id: this.nextId++,
        method: "Target.sendMessageToTarget",
        params: { targetId: this.target, message: JSON.stringify(inner) },
      }),
    );
    return reply;
  }

  /** Runs `script` until it returns a truthy value (within `timeoutMs`) and returns that value. */
  waitFor<T>(script: string, timeoutMs = 10_000, args: unknown[] = []): Promise<T> {
    return pollScript(() => this.execute<T>(script, args), script, timeoutMs);
  }

  close(): void {
    for (const waiting of this.pending.values()) waiting.reject(new Error("inspector closed"));
    this.pending.clear();
    this.socket?.close();
    this.socket = null;
  }
}
