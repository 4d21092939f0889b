// The seam through which other features hand an event to a session: the sessions feature provides
// it for its server (keyed by the server's data store), others look it up when they need it.
import type { DataStore } from "../store.ts";

export interface SessionEventSink {
  /** whether the user owns the session */
  has(userId: string, sessionId: string): boolean;
  /**
   * Writes `text` into the session as the user input of a round and starts the agent on it (or
   * queues it as guidance while a run is busy). Throws when the session is not the user's.
   */
  deliver(userId: string, sessionId: string, text: string): void;
}

const sinks = new WeakMap<DataStore, SessionEventSink>();

export function provideSessionEvents(store: DataStore, sink: SessionEventSink): void {
  sinks.set(store, sink);
}

export function sessionEvents(store: DataStore): SessionEventSink | null {
  return sinks.get(store) ?? null;
}
