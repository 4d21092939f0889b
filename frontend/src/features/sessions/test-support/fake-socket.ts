// A WebSocket double for the channel client's tests: the test plays the
// server side (open, frames, close) and reads what the client sent.
import type { ChannelSocket } from "../channel-ws.client";

type Listener = (event: { data?: unknown }) => void;

export class FakeSocket implements ChannelSocket {
  static instances: FakeSocket[] = [];
  static reset(): void {
    FakeSocket.instances = [];
  }
  static last(): FakeSocket {
    const socket = FakeSocket.instances[FakeSocket.instances.length - 1];
    if (!socket) throw new Error("no socket was opened");
    return socket;
  }

  readyState = 0;
  binaryType = "blob";
  closeCalls = 0;
  readonly sent: string[] = [];
  private readonly listeners = new Map<string, Set<Listener>>();

  constructor(readonly url: string) {
    FakeSocket.instances.push(this);
  }

  addEventListener(type: string, listener: Listener): void {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(listener);
  }

  removeEventListener(type: string, listener: Listener): void {
    this.listeners.get(type)?.delete(listener);
  }

  send(data: string): void {
    if (this.readyState !== 1) throw new Error("send on a socket that is not open");
    this.sent.push(data);
  }

  /** Like the real thing, closing only starts the close; the test fires the event with `serverClose`. */
  close(): void {
    this.closeCalls += 1;
    if (this.readyState < 2) this.readyState = 2;
  }

  listenerCount(): number {
    let count = 0;
    for (const set of this.listeners.values()) count += set.size;
    return count;
  }

  private dispatch(type: string, event: { data?: unknown }): void {
    for (const listener of [...(this.listeners.get(type) ?? [])]) listener(event);
  }

  open(): void {
    this.readyState = 1;
    this.dispatch("open", {});
  }

  /** Delivers a frame: objects are sent as JSON text, anything else as is. */
  receive(frame: unknown): void {
    const plain = Object.prototype.toString.call(frame) === "[object Object]" || Array.isArray(frame);
    const data = plain ? JSON.stringify(frame) : frame;
    this.dispatch("message", { data });
  }

  ack(channelId = "ch-1", connectionId = "conn-1"): void {
    this.receive({ type: "client.auth_ack", payload: { channel_id: channelId, connection_id: connectionId } });
  }

  serverClose(): void {
    this.readyState = 3;
    this.dispatch("close", {});
  }

  fail(): void {
    this.dispatch("error", {});
  }

  frames(): Array<{ type: string; v: number; msg_id: string; ts: number; payload: Record<string, unknown> }> {
    return this.sent.map((text) => JSON.parse(text));
  }
}
