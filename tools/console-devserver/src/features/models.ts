// Model profiles (administrators): the list, the provider types, a test call and saving. The
// "devserver_echo" provider answers from the dev server itself; the others are tried for real
// against their base URL (an OpenAI-style chat completion), with the profile's time limit.
import { randomId } from "../auth/tokens.ts";
import { badRequest, notFound, refused } from "../envelope.ts";
import type { Feature, FeatureContext } from "./registry.ts";

export const PROVIDER_TYPES = [
  { label: "OpenAI compatible", value: "openai_compatible" },
  { label: "OpenAI Responses", value: "openai_responses" },
  { label: "Anthropic", value: "anthropic" },
  { label: "Development echo", value: "devserver_echo" },
];

export interface ModelProfile {
  id: string;
  model_name: string;
  provider_type: string;
  real_name: string;
  base_url: string;
  api_key: string;
  timeout_seconds: number;
  is_default: boolean;
  capabilities: Record<string, unknown>;
  default_policy: Record<string, unknown>;
  headers: Record<string, string>;
  description: string;
}

export function modelsDocument(ctx: Pick<FeatureContext, "store">) {
  return ctx.store.document<{ items: ModelProfile[] }>("models", () => ({ items: [] }));
}

const DEFAULT_TIMEOUT_SECONDS = 20;
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === "string" ? v.trim() : "");

/** A posted profile, checked; throws a bad request naming the first problem. */
export function readProfile(body: unknown): ModelProfile {
  if (!isObject(body)) throw badRequest("a model profile is required");
  const profile: ModelProfile = {
    id: str(body.id),
    model_name: str(body.model_name),
    provider_type: str(body.provider_type),
    real_name: str(body.real_name),
    base_url: str(body.base_url),
    api_key: typeof body.api_key === "string" ? body.api_key : "",
    timeout_seconds: typeof body.timeout_seconds === "number" && Number.isSafeInteger(body.timeout_seconds) ? body.timeout_seconds : 0,
    is_default: body.is_default === true,
    capabilities: isObject(body.capabilities) ? body.capabilities : {},
    default_policy: isObject(body.default_policy) ? body.default_policy : {},
    headers: {},
    description: typeof body.description === "string" ? body.description : "",
  };
  if (!profile.model_name) throw badRequest("model_name is required");
  if (profile.model_name.length > 128) throw badRequest("model_name is longer than 128 characters");
  if (!PROVIDER_TYPES.some((p) => p.value === profile.provider_type)) throw badRequest(`provider_type must be one of ${PROVIDER_TYPES.map((p) => p.value).join(", ")}`);
  if (!profile.real_name) throw badRequest("real_name is required");
  if (profile.timeout_seconds < 0 || profile.timeout_seconds > 3600) throw badRequest("timeout_seconds must be 0-3600");
  if (profile.base_url || profile.provider_type.startsWith("openai_")) {
    let url: URL;
    try {
      url = new URL(profile.base_url);
    } catch {
      throw badRequest("base_url must be an http or https address");
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") throw badRequest("base_url must be an http or https address");
  }
  if (body.headers !== undefined && body.headers !== null) {
    if (!isObject(body.headers)) throw badRequest("headers must be an object");
    for (const [k, v] of Object.entries(body.headers)) {
      if (typeof v !== "string" || /[\r\n]/.test(k + v)) throw badRequest("headers must map names to single-line strings");
      profile.headers[k] = v;
    }
  }
  return profile;
}

/** A profile as the list shows it: the API key never goes back out. */
const shown = (p: ModelProfile) => ({ ...p, api_key: "", api_key_set: p.api_key !== "" });

async function testProfile(p: ModelProfile) {
  const started = Date.now();
  if (p.provider_type === "devserver_echo") {
    return { cost_ms: Date.now() - started, finish_reason: "stop", model_name: p.model_name, output_text: "pong", provider_type: p.provider_type, usage: { input_tokens: 1, output_tokens: 1 } };
  }
  const timeoutMs = (p.timeout_seconds || DEFAULT_TIMEOUT_SECONDS) * 1000;
  const base = (p.base_url || "https://api.openai.com/v1").replace(/\/+$/, "");
  let reply: Response;
  try {
    reply = await fetch(`${base}/chat/completions`, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...p.headers, ...(p.api_key ? { Authorization: `Bearer ${p.api_key}` } : {}) },
      body: JSON.stringify({ model: p.real_name, messages: [{ role: "user", content: "ping" }], max_tokens: 4 }),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (err) {
    const e = err as Error;
    const why = e.name === "TimeoutError" ? `no answer within ${timeoutMs / 1000} s` : ((e.cause as Error | undefined)?.message ?? e.message);
    throw refused(`model test failed: ${why}`, 10040);
  }
  if (!reply.ok) throw refused(`model test failed: the provider answered HTTP ${reply.status}`, 10041);
  const data = (await reply.json().catch(() => null)) as { choices?: { message?: { content?: string }; finish_reason?: string }[]; usage?: unknown } | null;
  return {
    cost_ms: Date.now() - started,
    finish_reason: data?.choices?.[0]?.finish_reason ?? "",
    model_name: p.model_name,
    output_text: data?.choices?.[0]?.message?.content ?? "",
    provider_type: p.provider_type,
    usage: data?.usage ?? {},
  };
}

export const modelsFeature: Feature = {
  name: "models",
  register(ctx) {
    const doc = modelsDocument(ctx);
    ctx.route("GET", "/admin/models", () => doc.get().items.map(shown), "admin");
    ctx.route("GET", "/admin/models/provider-types", () => PROVIDER_TYPES, "admin");
    ctx.route("POST", "/admin/models/actions/test", ({ body }) => testProfile(readProfile(body)), "admin");
    ctx.route(
      "POST",
      "/admin/models",
      ({ body }) => {
        const profile = readProfile(body);
        const items = doc.get().items;
        const existing = profile.id ? items.find((m) => m.id === profile.id) : undefined;
        if (profile.id && !existing) throw notFound(`no model profile ${profile.id}`);
        if (items.some((m) => m.model_name === profile.model_name && m.id !== profile.id)) throw refused(`a model named ${profile.model_name} exists already`, 10042);
        // an empty key on an edit keeps the stored one (the list never shows it)
        const saved: ModelProfile = { ...profile, id: existing?.id ?? randomId("m"), api_key: profile.api_key || existing?.api_key || "" };
        doc.update((d) => {
          if (saved.is_default || d.items.length === 0) {
            saved.is_default = true;
            for (const m of d.items) m.is_default = false;
          }
          const i = d.items.findIndex((m) => m.id === saved.id);
          if (i >= 0) d.items[i] = saved;
          else d.items.push(saved);
        });
        return shown(saved);
      },
      "admin",
    );
  },
};
