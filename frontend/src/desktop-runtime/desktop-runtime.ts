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
 * The server base URI: the host's when it holds one, else the stored one,
 * which is then pushed into the host (a refusal rejects).
 */
export async function readServerBaseURI(): Promise<string> {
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
