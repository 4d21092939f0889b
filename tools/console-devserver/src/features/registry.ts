// The feature registry. A feature is one module under src/features/ that adds HTTP routes under
// /api/v1 and channel frame handlers. To add one: write src/features/<name>.ts exporting a `Feature`
// and add it to the list in src/features/index.ts. See README.md ("Adding a feature").
import type { IncomingMessage } from "node:http";
import type { SignIns } from "../auth/signins.ts";
import type { UserRecord, UserStore } from "../auth/users.ts";
import type { ChannelHub, ConnectionHook, FrameHandler } from "../channel.ts";
import type { DataStore } from "../store.ts";
import type { ResolvedOptions } from "../options.ts";

export type Method = "GET" | "POST" | "DELETE";

/** Who may call a route: anyone, any signed-in user, or administrators only (others get 403). */
export type Access = "public" | "user" | "admin";

export interface RequestContext {
  req: IncomingMessage;
  url: URL;
  /** the path below /api/v1 */
  path: string;
  params: Record<string, string>;
  query: URLSearchParams;
  /** parsed JSON, form fields as an object, raw bytes for other types, undefined when empty */
  body: unknown;
  /** the caller, on "user" and "admin" routes */
  user: UserRecord | null;
  signInId: string;
}

/**
 * A route handler returns the data of a success envelope, or a RawReply (see http.ts) for pages and
 * files. Throwing an ApiError (see envelope.ts) gives its status and a failure envelope.
 */
export type RouteHandler = (ctx: RequestContext) => unknown | Promise<unknown>;

export interface RouteOptions {
  /** leave the request body unread: the handler streams it from `req` itself (large uploads) */
  rawBody?: boolean;
}

export interface FeatureContext {
  readonly options: ResolvedOptions;
  /** documents that live in memory and, with --data, in files (name them after the feature) */
  readonly store: DataStore;
  readonly users: UserStore;
  readonly signIns: SignIns;
  readonly channel: ChannelHub;
  route(method: Method, path: string, handler: RouteHandler, access?: Access, options?: RouteOptions): void;
  /** handles one channel message type from authenticated connections */
  onFrame(type: string, handler: FrameHandler): void;
  /** called after a connection was acknowledged */
  onChannelOpen(hook: ConnectionHook): void;
  onChannelClose(hook: ConnectionHook): void;
  /**
   * A test hook under /__control/<path> (only registered with --control); the handler gets the JSON
   * body and returns the reply's payload.
   */
  control(method: "GET" | "POST", path: string, handler: (body: Record<string, unknown>) => unknown | Promise<unknown>): void;
  /** called when the server closes: stop timers and background work */
  onClose(hook: () => void): void;
  log(line: string): void;
}

export interface Feature {
  name: string;
  register(ctx: FeatureContext): void | Promise<void>;
}
