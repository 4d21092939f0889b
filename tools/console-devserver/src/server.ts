// The development console server: HTTP API under /api/v1 (features from src/features/), the channel
// socket at /api/ws/channel, the release folder at /releases/ and, with --control, /__control/.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Duplex } from "node:stream";
import { WebSocketServer } from "ws";
import { SignIns } from "./auth/signins.ts";
import { TokenSigner } from "./auth/tokens.ts";
import { UserStore, type UserSeed } from "./auth/users.ts";
import { ChannelHub } from "./channel.ts";
import { answerWithFault, controlRoutes, FaultQueue, reshapesAnswer, sendReshaped, serveControl, type Fault } from "./control.ts";
import { ApiError, failEnvelope, forbidden, notFound, unauthorized } from "./envelope.ts";
import { features as builtInFeatures } from "./features/index.ts";
import type { Access, FeatureContext, Method, RequestContext, RouteHandler } from "./features/registry.ts";
import { bearerToken, compilePath, parseBody, readBody, sendError, sendJSON, sendRaw, sendResult, type PathPattern } from "./http.ts";
import { resolveOptions, type DevServerOptions, type ResolvedOptions } from "./options.ts";
import { ReleaseFolder } from "./releases.ts";
import { DataStore } from "./store.ts";

export type { DevServerOptions } from "./options.ts";
export type { UserSeed } from "./auth/users.ts";
export { startMcpStandIn, type McpStandIn } from "./testing/mcp-standin.ts";

export const API_PREFIX = "/api/v1";
export const CHANNEL_PATH = "/api/ws/channel";
export const DEMO_USER = "demo";
/** A directory (ldap) account of the development directory provider; same password as the demo user. */
export const DIRECTORY_DEMO_USER = "ldap-demo";

export interface DevServer {
  url: string;
  port: number;
  options: ResolvedOptions;
  users: UserStore;
  signIns: SignIns;
  channel: ChannelHub;
  releases: ReleaseFolder | null;
  close(): Promise<void>;
}

interface Route {
  method: Method;
  pattern: PathPattern;
  path: string;
  access: Access;
  handler: RouteHandler;
  rawBody: boolean;
}

/** Origins allowed to open the channel socket: loopback pages and the desktop console. */
export function channelOriginAllowed(origin: string | undefined): boolean {
  if (origin === undefined) return true; // not a browser (tests, tools): nothing to protect against
  if (origin === "orvane://console") return true;
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return false;
  return url.hostname === "localhost" || url.hostname === "[::1]" || /^127\.\d+\.\d+\.\d+$/.test(url.hostname);
}

function readUsersFile(file: string): UserSeed[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readFileSync(file, "utf8"));
  } catch (err) {
    throw new Error(`cannot read users file ${file}: ${(err as Error).message}`);
  }
  const list = Array.isArray(parsed) ? parsed : (parsed as { users?: unknown })?.users;
  if (!Array.isArray(list)) throw new Error(`users file ${file} must hold a list of users (or {"users": [...]})`);
  return list as UserSeed[];
}

export async function startDevServer(input: DevServerOptions = {}): Promise<DevServer> {
  const options = resolveOptions(input);
  if (options.control && options.allowRemote) throw new Error("--control is only available on a loopback server");
  const log = input.log ?? ((line: string) => process.stderr.write(line + "\n"));
  const store = new DataStore(options.dataDir);
  const signer = new TokenSigner(store.signingKey());
  const users = new UserStore(store);
  const signIns = new SignIns(store, users, signer, () => options.tokenTtlSeconds);

  const seeds = [...(options.usersFile ? readUsersFile(options.usersFile) : []), ...options.users];
  if (!options.fresh) {
    const demo = users.find(DEMO_USER);
    if (!demo || !(await users.authenticate(DEMO_USER, options.demoPassword))) {
      await users.upsert({ user_name: DEMO_USER, password: options.demoPassword, nickname: "Demo", is_admin: demo?.is_admin ?? true, advanced_enabled: demo?.advanced_enabled ?? true });
    }
    if (!(await users.authenticate(DIRECTORY_DEMO_USER, options.demoPassword, "corp-ldap"))) {
      await users.upsert({ user_name: DIRECTORY_DEMO_USER, password: options.demoPassword, nickname: "Directory Demo", source: "corp-ldap" });
    }
  }
  for (const seed of seeds) await users.upsert(seed);

  const channel = new ChannelHub({
    authenticate(token) {
      const found = signIns.resolve(token);
      return found ? { user: found.user, signInId: found.claims.sid } : null;
    },
    signInAlive: (sid) => signIns.alive(sid),
  });

  const routes: Route[] = [];
  const featureControls: Record<string, (body: Record<string, unknown>) => unknown> = {};
  const closeHooks: (() => void)[] = [];
  const ctx: FeatureContext = {
    options,
    store,
    users,
    signIns,
    channel,
    route(method, path, handler, access = "user", routeOptions = {}) {
      if (!path.startsWith("/")) throw new Error(`route path must start with "/": ${path}`);
      if (routes.some((r) => r.method === method && r.path === path)) throw new Error(`route registered twice: ${method} ${path}`);
      routes.push({ method, path, pattern: compilePath(path), access, handler, rawBody: routeOptions.rawBody ?? false });
    },
    onFrame: (type, handler) => channel.on(type, handler),
    onChannelOpen: (hook) => channel.onOpen(hook),
    onChannelClose: (hook) => channel.onClose(hook),
    control(method, path, handler) {
      const key = `${method} /__control/${path.replace(/^\/+|\/+$/g, "")}`;
      if (key in featureControls) throw new Error(`control call registered twice: ${key}`);
      featureControls[key] = handler;
    },
    onClose: (hook) => closeHooks.push(hook),
    log,
  };
  for (const feature of input.features ?? builtInFeatures) await feature.register(ctx);

  let tempReleases: string | null = null;
  let releases: ReleaseFolder | null = null;
  if (options.releasesDir) releases = new ReleaseFolder(options.releasesDir);
  else if (options.control) {
    tempReleases = mkdtempSync(join(tmpdir(), "orvane-devserver-releases-"));
    releases = new ReleaseFolder(tempReleases);
  }

  const faults = new FaultQueue();
  const control = options.control ? { ...featureControls, ...controlRoutes({ faults, channel, users, signIns, releases }) } : null;

  async function serveApi(req: IncomingMessage, res: ServerResponse, url: URL): Promise<void> {
    const method = (req.method ?? "GET").toUpperCase();
    const path = url.pathname.slice(API_PREFIX.length) || "/";
    let reshape: Fault | null = null;
    if (control) {
      const { delayMs, failure } = faults.take(method, path);
      if (delayMs > 0) await new Promise((r) => setTimeout(r, delayMs));
      if (failure && reshapesAnswer(failure)) reshape = failure;
      else if (failure) {
        answerWithFault(res, failure);
        return;
      }
    }
    let params: Record<string, string> | null = null;
    const route = routes.find((r) => r.method === method && (params = r.pattern.match(path)) !== null);
    if (!route || !params) {
      const otherMethod = routes.some((r) => r.pattern.match(path) !== null);
      throw otherMethod ? new ApiError(405, `method ${method} not allowed here`, 40500) : notFound(`no such endpoint: ${path}`);
    }
    let user = null;
    let signInId = "";
    if (route.access !== "public") {
      const token = bearerToken(req);
      if (!token) throw unauthorized("missing bearer token");
      const found = signIns.resolve(token);
      if (!found) throw unauthorized("invalid or expired access token");
      if (route.access === "admin" && !found.user.is_admin) throw forbidden("administrators only");
      user = found.user;
      signInId = found.claims.sid;
    }
    const body = method === "GET" || route.rawBody ? undefined : parseBody(req.headers["content-type"], await readBody(req));
    const rc: RequestContext = { req, url, path, params, query: url.searchParams, body, user, signInId };
    const result = await route.handler(rc);
    if (reshape) sendReshaped(res, reshape, result);
    else sendResult(res, result);
  }

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    let url: URL;
    try {
      url = new URL(req.url ?? "/", "http://devserver.invalid");
    } catch {
      sendJSON(res, 400, failEnvelope("bad request target", 40000));
      return;
    }
    try {
      const p = url.pathname;
      if (p === API_PREFIX || p.startsWith(API_PREFIX + "/")) return await serveApi(req, res, url);
      if (control && p.startsWith("/__control/")) return await serveControl(control, req, res, p);
      if (releases && p.startsWith("/releases/") && (req.method === "GET" || req.method === "HEAD")) {
        const file = releases.serve(p.slice("/releases".length));
        if (file) return sendRaw(res, file);
      }
      if (p === "/" && req.method === "GET") {
        return sendJSON(res, 200, { service: "orvane-console-devserver", api: API_PREFIX, channel: CHANNEL_PATH });
      }
      throw notFound(`not found: ${p}`);
    } catch (err) {
      if (!res.headersSent) sendError(res, err);
      else res.destroy();
      if (!(err instanceof ApiError)) log(`error serving ${req.method} ${url.pathname}: ${(err as Error)?.stack ?? err}`);
    }
  }

  const wss = new WebSocketServer({ noServer: true, maxPayload: 8 * 1024 * 1024 });
  const server = createServer((req, res) => void handle(req, res));
  server.on("upgrade", (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const path = (req.url ?? "").split("?")[0];
    const refuse = (status: string) => {
      socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    if (path !== CHANNEL_PATH) return refuse("404 Not Found");
    if (!channelOriginAllowed(req.headers.origin)) return refuse("403 Forbidden");
    wss.handleUpgrade(req, socket, head, (ws) => channel.attach(ws, req));
  });

  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, options.host, () => {
      server.off("error", reject);
      resolve();
    });
  });
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : options.port;
  const hostPart = options.host.includes(":") ? `[${options.host}]` : options.host;

  return {
    url: `http://${hostPart}:${port}`,
    port,
    options,
    users,
    signIns,
    channel,
    releases,
    async close() {
      for (const hook of closeHooks) hook();
      channel.closeAll();
      wss.close();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      if (tempReleases) rmSync(tempReleases, { recursive: true, force: true });
    },
  };
}
