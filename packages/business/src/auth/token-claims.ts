// Reads an identity from the claims of a signed access token, without
// checking the signature: a stand-in until the server's own view arrives.
import type { ConsoleIdentity } from "./identity";

export function decodeBase64URLText(value: string): string {
  let base64 = value.replace(/-/g, "+").replace(/_/g, "/");
  while (base64.length % 4 !== 0) base64 += "=";
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder("utf-8").decode(bytes);
}

export function readTokenClaims(accessToken: string): Record<string, unknown> | null {
  const parts = accessToken.split(".");
  if (parts.length < 2 || !parts[1]) return null;
  try {
    const claims: unknown = JSON.parse(decodeBase64URLText(parts[1]));
    if (typeof claims !== "object" || claims === null || Array.isArray(claims)) return null;
    return claims as Record<string, unknown>;
  } catch {
    return null;
  }
}

function firstText(claims: Record<string, unknown>, names: string[]): string {
  for (const name of names) {
    const value = claims[name];
    if (typeof value === "string" && value !== "") return value;
    if (typeof value === "number" && Number.isFinite(value)) return String(value);
  }
  return "";
}

function firstBoolean(claims: Record<string, unknown>, names: string[]): boolean | null {
  for (const name of names) {
    const value = claims[name];
    if (typeof value === "boolean") return value;
    if (value === "true") return true;
    if (value === "false") return false;
  }
  return null;
}

export function identityFromAccessToken(accessToken: string): ConsoleIdentity | null {
  const claims = readTokenClaims(accessToken);
  if (!claims) return null;
  const userID = firstText(claims, ["user_id", "uid", "sub", "id"]);
  const userName = firstText(claims, [
    "user_name",
    "username",
    "preferred_username",
    "name",
    "nickname",
    "sub",
    "user_id",
  ]);
  if (!userName) return null;
  const role = firstText(claims, ["role"]) || "user";
  const isAdmin = (firstBoolean(claims, ["is_admin", "admin"]) ?? false) || role === "admin";
  return {
    advancedEnabled: false,
    isAdmin,
    role,
    userID: userID || userName,
    userName,
    userNickname: userName,
  };
}
