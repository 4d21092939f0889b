// Secrets: GET /secrets, POST /secrets (save, with replace_value), DELETE /secrets/{secretKey}.
// Values are kept per user and never leave the server: answers carry only a masked preview, and
// neither logs nor error messages ever include a value.
import { badRequest, notFound } from "../envelope.ts";
import type { Feature } from "./registry.ts";

export const MAX_SECRET_VALUE_BYTES = 64 * 1024;
export const MAX_SECRET_KEY_CHARS = 128;
export const MAX_SECRET_DESCRIPTION_CHARS = 2000;
const MAX_SECRETS = 500;

export interface StoredSecret {
  secret_key: string;
  description: string;
  value: string;
  created_at: number;
  updated_at: number;
}

export interface SecretView {
  secret_key: string;
  description: string;
  has_value: boolean;
  value_preview: string;
  created_at: number;
  updated_at: number;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** A masked preview: never more than the last four characters, and only of long values. */
export function maskedPreview(value: string): string {
  if (!value) return "";
  const chars = [...value];
  return chars.length >= 16 ? `••••••${chars.slice(-4).join("")}` : "••••••";
}

export function secretView(s: StoredSecret): SecretView {
  return {
    secret_key: s.secret_key,
    description: s.description,
    has_value: s.value !== "",
    value_preview: maskedPreview(s.value),
    created_at: s.created_at,
    updated_at: s.updated_at,
  };
}

export interface SecretSave {
  secret_key: string;
  value: string;
  replace_value: boolean;
  description: string;
}

/** The posted save, checked. Messages name the field, never its value. */
export function readSecretSave(body: unknown): SecretSave {
  if (!isObject(body)) throw badRequest("a secret is required");
  const key = typeof body.secret_key === "string" ? body.secret_key.trim() : "";
  if (!key) throw badRequest("secret_key is required");
  if ([...key].length > MAX_SECRET_KEY_CHARS) throw badRequest(`secret_key is longer than ${MAX_SECRET_KEY_CHARS} characters`);
  if (/[\u0000-\u001f\u007f/]/.test(key)) throw badRequest("secret_key must not contain control characters or slashes");
  if (body.value !== undefined && body.value !== null && typeof body.value !== "string") throw badRequest("value must be a string");
  const value = typeof body.value === "string" ? body.value : "";
  if (Buffer.byteLength(value) > MAX_SECRET_VALUE_BYTES) throw badRequest(`value is longer than ${MAX_SECRET_VALUE_BYTES} bytes`);
  if (body.replace_value !== undefined && body.replace_value !== null && typeof body.replace_value !== "boolean")
    throw badRequest("replace_value must be a boolean");
  const description = typeof body.description === "string" ? body.description : "";
  if ([...description].length > MAX_SECRET_DESCRIPTION_CHARS) throw badRequest(`description is longer than ${MAX_SECRET_DESCRIPTION_CHARS} characters`);
  return { secret_key: key, value, replace_value: body.replace_value === true, description };
}

export const secretsFeature: Feature = {
  name: "secrets",
  register(ctx) {
    const doc = ctx.store.document<Record<string, StoredSecret[]>>("secrets", () => ({}));
    const listOf = (userId: string) => [...(doc.get()[userId] ?? [])].sort((a, b) => a.secret_key.localeCompare(b.secret_key));

    ctx.route("GET", "/secrets", ({ user }) => listOf(user!.id).map(secretView));

    ctx.route("POST", "/secrets", ({ user, body }) => {
      const save = readSecretSave(body);
      const now = Date.now();
      return doc.update((all) => {
        const list = (all[user!.id] ??= []);
        let secret = list.find((s) => s.secret_key === save.secret_key);
        if (!secret) {
          if (list.length >= MAX_SECRETS) throw badRequest(`at most ${MAX_SECRETS} secrets`);
          secret = { secret_key: save.secret_key, description: "", value: "", created_at: now, updated_at: now };
          list.push(secret);
        }
        secret.description = save.description;
        if (save.replace_value) secret.value = save.value;
        secret.updated_at = now;
        return secretView(secret);
      });
    });

    ctx.route("DELETE", "/secrets/:secretKey", ({ user, params }) => {
      const key = params.secretKey;
      doc.update((all) => {
        const list = all[user!.id] ?? [];
        const at = list.findIndex((s) => s.secret_key === key);
        if (at < 0) throw notFound("no secret with this key");
        list.splice(at, 1);
      });
      return null;
    });
  },
};
