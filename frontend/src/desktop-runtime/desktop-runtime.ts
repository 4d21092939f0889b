// The only page code that talks to the desktop host. Without a host bridge
// (a plain browser page) every operation still works, minus what only the
// host can do.
import { z } from "zod";
import { flag, parseRecord, text } from "@orvane/business/validation/record";
import { localStore } from "@orvane/business/storage/local-storage";
import {
  SERVER_BASE_URI_HISTORY_STORAGE_KEY,
  SERVER_BASE_URI_STORAGE_KEY,
} from "@orvane/business/storage/storage-keys";
import { hostAppMethod, hostRuntimeMethod } from "./host-bridge";

export { SERVER_BASE_URI_HISTORY_STORAGE_KEY, SERVER_BASE_URI_STORAGE_KEY };
export const SERVER_BASE_URI_HISTORY_LIMIT = 8;

export const SERVER_BASE_URI_REQUIRED_TEXT = "请输入服务器 Base URI";
export const SERVER_BASE_URI_INVALID_TEXT = "服务器 Base URI 必须是有效的 HTTP 或 HTTPS 地址";
export const CLIENT_UPDATE_UNAVAILABLE_TEXT = "Desktop Client 升级能力不可用";

const clientUpdateInfoSchema = z.object({
  current_version: text(),
  latest_version: text(),
  update_available: flag(),
});

export type ClientUpdateInfo = z.output<typeof clientUpdateInfoSchema>;

function readItem(key: string): string {
  return localStore.read(key) ?? "";
}

function uniqueRecent(values: string[]): string[] {
  return [...new Set(values.filter((value) => value !== ""))].slice(0, SERVER_BASE_URI_HISTORY_LIMIT);
}

function readStoredHistory(): string[] {
  try {
    const parsed: unknown = JSON.parse(readItem(SERVER_BASE_URI_HISTORY_STORAGE_KEY));
    if (!Array.isArray(parsed)) return [];
    return parsed.filter((entry): entry is string => typeof entry === "string" && entry !== "");
  } catch {
    return [];
  }
}

/**
 * Trims the input and drops trailing "/"; throws the user-facing text when
 * it is blank or not an http(s) address with a host. Returns the trimmed
 * text, not the parser's re-serialisation.
 */
export function normaliseServerBaseURI(input: string): string {
  const trimmed = input.trim().replace(/\/+$/, "");
  if (!trimmed) throw new Error(SERVER_BASE_URI_REQUIRED_TEXT);
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    throw new Error(SERVER_BASE_URI_INVALID_TEXT);
  }
  if ((parsed.protocol !== "http:" && parsed.protocol !== "https:") || !parsed.hostname) {
    throw new Error(SERVER_BASE_URI_INVALID_TEXT);
  }
  return trimmed;
}

/**
 * What the host holds, per bridge: the host's address changes only through
 * this module, so one answer serves the whole run (the entry route and the
 * login page both need it before the first page). A failed read is not kept.
 */
const knownBaseURI = new WeakMap<object, Promise<string>>();

function hostApp(): object | undefined {
  return typeof window === "undefined" ? undefined : window.orvaneHost?.App;
}

async function askHostForServerBaseURI(): Promise<string> {
  const getFromHost = hostAppMethod("GetServerBaseURI");
  if (getFromHost) {
    const fromHost = await getFromHost();
    if (typeof fromHost === "string" && fromHost !== "") return fromHost;
  }
  const stored = readItem(SERVER_BASE_URI_STORAGE_KEY);
  const setOnHost = hostAppMethod("SetServerBaseURI");
  if (stored !== "" && setOnHost) await setOnHost(stored);
  return stored;
}

/**
 * The server base URI: the host's when it holds one, else the stored one,
 * which is then pushed into the host (a refusal rejects). With a host, the
 * host is asked once per run; without one, storage is read every time.
 */
export function readServerBaseURI(): Promise<string> {
  const app = hostApp();
  if (!app || !hostAppMethod("GetServerBaseURI")) return askHostForServerBaseURI();
  const known = knownBaseURI.get(app);
  if (known) return known;
  const asked = askHostForServerBaseURI();
  knownBaseURI.set(app, asked);
  asked.catch(() => {
    if (knownBaseURI.get(app) === asked) knownBaseURI.delete(app);
  });
  return asked;
}

/** Recently used server addresses, newest first, at most eight. */
export function listServerBaseURIHistory(): string[] {
  return uniqueRecent([readItem(SERVER_BASE_URI_STORAGE_KEY), ...readStoredHistory()]);
}

/** Validates, hands the address to the host, then stores it; returns the normalised form. */
export async function saveServerBaseURI(input: string): Promise<string> {
  const normalised = normaliseServerBaseURI(input);
  const recent = listServerBaseURIHistory();
  const setOnHost = hostAppMethod("SetServerBaseURI");
  if (setOnHost) await setOnHost(normalised);
  const app = hostApp();
  if (app && setOnHost) knownBaseURI.set(app, Promise.resolve(normalised));
  localStore.write(SERVER_BASE_URI_STORAGE_KEY, normalised);
  localStore.write(SERVER_BASE_URI_HISTORY_STORAGE_KEY, JSON.stringify(uniqueRecent([normalised, ...recent])));
  return normalised;
}

/** The channel socket address below the server base URI, "" when none is set. */
export async function resolveChannelSocketURL(): Promise<string> {
  const base = await readServerBaseURI();
  if (!base) return "";
  const url = new URL(base);
  const path = url.pathname.replace(/\/$/, "");
  url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
  url.pathname = `${path}/api/ws/channel`;
  return url.toString();
}

/** null when the page runs without the host's update support. */
export async function getClientUpdateInfo(): Promise<ClientUpdateInfo | null> {
  const call = hostAppMethod("GetClientUpdateInfo");
  if (!call) return null;
  return parseRecord(clientUpdateInfoSchema, await call());
}

export async function startClientUpdate(): Promise<void> {
  const call = hostAppMethod("StartClientUpdate");
  if (!call) throw new Error(CLIENT_UPDATE_UNAVAILABLE_TEXT);
  await call();
}

/** false without a window runtime or when the call fails. */
export async function isWindowFullscreen(): Promise<boolean> {
  const call = hostRuntimeMethod("WindowIsFullscreen");
  if (!call) return false;
  try {
    return (await call()) === true;
  } catch {
    return false;
  }
}
