// The signed-in user's own state: GET /me/state and the personal preferences.
import { badRequest } from "../envelope.ts";
import { setupDocument } from "./setup.ts";
import type { Feature } from "./registry.ts";

export interface Preference {
  response_language_mode: "zh" | "en";
  reply_detail: "concise" | "normal" | "detailed";
  workflow_style: "direct" | "plan_first";
  stable_rules: string[];
}

const DEFAULT_PREFERENCE: Preference = { response_language_mode: "zh", reply_detail: "concise", workflow_style: "direct", stable_rules: [] };

const CHOICES = {
  response_language_mode: ["zh", "en"],
  reply_detail: ["concise", "normal", "detailed"],
  workflow_style: ["direct", "plan_first"],
} as const;

/** The stored preference after applying a posted record; unlisted values are refused. */
export function applyPreference(current: Preference, body: unknown): Preference {
  if (typeof body !== "object" || body === null || Array.isArray(body)) throw badRequest("a preference record is required");
  const b = body as Record<string, unknown>;
  const next: Preference = { ...current, stable_rules: [...current.stable_rules] };
  for (const key of Object.keys(CHOICES) as (keyof typeof CHOICES)[]) {
    if (b[key] === undefined) continue;
    if (!(CHOICES[key] as readonly unknown[]).includes(b[key])) throw badRequest(`${key} must be one of ${CHOICES[key].join(", ")}`);
    (next as unknown as Record<string, unknown>)[key] = b[key];
  }
  if (b.stable_rules !== undefined) {
    if (!Array.isArray(b.stable_rules) || !b.stable_rules.every((r) => typeof r === "string")) {
      throw badRequest("stable_rules must be a list of strings");
    }
    next.stable_rules = b.stable_rules as string[];
  }
  return next;
}

export const meFeature: Feature = {
  name: "me",
  register(ctx) {
    const setup = setupDocument(ctx);
    const prefs = ctx.store.document<Record<string, Preference>>("preferences", () => ({}));

    ctx.route("GET", "/me/state", ({ user }) => ({
      user_id: user!.id,
      user_name: user!.user_name,
      nickname: user!.nickname,
      role: user!.role,
      is_admin: user!.is_admin,
      advanced_enabled: user!.advanced_enabled,
      setup_required: !setup.get().completed,
      setup_target: "",
      channel_id: `web:${user!.id}`,
      service_version: "devserver",
      orvane_dev_model: user!.dev_mode,
    }));

    ctx.route("GET", "/me/preferences", ({ user }) => prefs.get()[user!.id] ?? DEFAULT_PREFERENCE);

    ctx.route("POST", "/me/preferences", ({ user, body }) => {
      const next = applyPreference(prefs.get()[user!.id] ?? DEFAULT_PREFERENCE, body);
      prefs.update((d) => {
        d[user!.id] = next;
      });
      return next;
    });
  },
};
