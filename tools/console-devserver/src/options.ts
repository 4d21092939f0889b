// Settings of the dev server, from the command line (main.ts) or from startDevServer's caller.
import type { UserSeed } from "./auth/users.ts";
import type { Feature } from "./features/registry.ts";

export const DEFAULT_LISTEN = "127.0.0.1:8787";
export const DEFAULT_TOKEN_TTL_SECONDS = 3600;
export const DEFAULT_DEMO_PASSWORD = "orvane-demo";
export const DEMO_PASSWORD_ENV = "ORVANE_DEV_DEMO_PASSWORD";

export interface DevServerOptions {
  /** "HOST:PORT"; port 0 picks a free port. Default 127.0.0.1:8787. */
  listen?: string;
  /** allow a non-loopback listen address */
  allowRemote?: boolean;
  /** folder whose JSON files keep the state across restarts; none = memory only */
  dataDir?: string;
  /** enable the /__control/ interface for tests */
  control?: boolean;
  /** start as a server that has not been set up (no administrator) */
  fresh?: boolean;
  /** lifetime of access tokens in seconds */
  tokenTtlSeconds?: number;
  /** folder served at /releases/; with --control and no folder a temporary one is used */
  releasesDir?: string;
  /** password of the demo account; default from ORVANE_DEV_DEMO_PASSWORD, else "orvane-demo" */
  demoPassword?: string;
  /** extra accounts (also read from usersFile) */
  users?: UserSeed[];
  usersFile?: string;
  /** replaces the built-in feature list (tests) */
  features?: Feature[];
  /** where notes go; default stderr */
  log?: (line: string) => void;
}

export interface ResolvedOptions {
  host: string;
  port: number;
  allowRemote: boolean;
  dataDir: string | null;
  control: boolean;
  fresh: boolean;
  tokenTtlSeconds: number;
  releasesDir: string | null;
  demoPassword: string;
  demoPasswordFromEnv: boolean;
  users: UserSeed[];
  usersFile: string | null;
}

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "localhost", "::1", "[::1]"]);

export function isLoopbackHost(host: string): boolean {
  return LOOPBACK_HOSTS.has(host) || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

export function parseListen(listen: string): { host: string; port: number } {
  const m = /^(\[[0-9a-fA-F:]+\]|[^:\s]+):(\d{1,5})$/.exec(listen.trim());
  if (!m) throw new Error(`--listen must be HOST:PORT, got ${JSON.stringify(listen)}`);
  const port = Number(m[2]);
  if (port > 65535) throw new Error(`--listen port out of range: ${m[2]}`);
  const host = m[1].startsWith("[") ? m[1].slice(1, -1) : m[1];
  return { host, port };
}

export function resolveOptions(options: DevServerOptions, env: NodeJS.ProcessEnv = process.env): ResolvedOptions {
  const { host, port } = parseListen(options.listen ?? DEFAULT_LISTEN);
  if (!options.allowRemote && !isLoopbackHost(host)) {
    throw new Error(`refusing to listen on non-loopback address ${host} (use --allow-remote)`);
  }
  const ttl = options.tokenTtlSeconds ?? DEFAULT_TOKEN_TTL_SECONDS;
  if (!Number.isSafeInteger(ttl) || ttl < 1) throw new Error(`--token-ttl must be a positive whole number of seconds`);
  const fromEnv = env[DEMO_PASSWORD_ENV];
  const demoPassword = options.demoPassword ?? (fromEnv !== undefined && fromEnv !== "" ? fromEnv : DEFAULT_DEMO_PASSWORD);
  return {
    host,
    port,
    allowRemote: !!options.allowRemote,
    dataDir: options.dataDir ?? null,
    control: !!options.control,
    fresh: !!options.fresh,
    tokenTtlSeconds: ttl,
    releasesDir: options.releasesDir ?? null,
    demoPassword,
    demoPasswordFromEnv: options.demoPassword === undefined && !!fromEnv,
    users: options.users ?? [],
    usersFile: options.usersFile ?? null,
  };
}
