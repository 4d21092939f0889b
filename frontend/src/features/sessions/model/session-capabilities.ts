// The capability drawer's rules: the agent prompt (its limit and the temporary agent definition
// typing creates), the provider policy text, and the item picker's search and choice.

export const MAX_AGENT_PROMPT = 16384;

/** The first 16384 characters (whole characters, never half of a pair). */
export function clampPrompt(text: string): string {
  if (text.length <= MAX_AGENT_PROMPT) return text;
  return Array.from(text).slice(0, MAX_AGENT_PROMPT).join("");
}

export const promptLength = (text: string) => Array.from(text).length;

type Definition = Record<string, unknown>;

const roleOf = (definition: Definition | null): Record<string, unknown> => {
  const role = definition?.current_role;
  return role && typeof role === "object" && !Array.isArray(role) ? (role as Record<string, unknown>) : {};
};

export function promptOf(definition: Definition | null): string {
  const brief = roleOf(definition).role_brief;
  return clampPrompt(typeof brief === "string" ? brief : "");
}

export function roleNameOf(definition: Definition | null): string {
  const name = roleOf(definition).role_name;
  return typeof name === "string" ? name.trim() : "";
}

/** A temporary agent definition holding only a typed prompt; every other field at its default. */
export function temporaryDefinition(brief: string): Definition {
  return {
    id: "",
    definition_key: "",
    visibility: "",
    owner_user_id: "",
    source_agent_definition_id: "",
    is_temp: true,
    current_role: { role_name: "", role_brief: brief, state: "draft", version: 1, hash: "", source: "user_defined" },
    model_name: "",
    llm_policy: {},
    selected_skill_ids: [],
    selected_tool_ids: [],
    selected_tool_set_ids: [],
    source_updated_at: 0,
    created_at: 0,
    updated_at: 0,
  };
}

/**
 * The definition after the prompt changed. A session that had a definition keeps it with the new
 * brief; one that had none gets a temporary one while the text is not empty, and none again once
 * the text is cleared.
 */
export function withPrompt(loaded: Definition | null, current: Definition | null, text: string): Definition | null {
  const brief = clampPrompt(text);
  if (loaded === null) {
    if (!brief) return null;
    const base = current ?? temporaryDefinition("");
    return { ...base, current_role: { ...roleOf(base), role_brief: brief } };
  }
  const base = current ?? loaded;
  return { ...base, current_role: { ...roleOf(base), role_brief: brief } };
}

/** The policy as the drawer shows it: JSON indented by two spaces, "{}" when empty. */
export function policyText(policy: Record<string, unknown>): string {
  return Object.keys(policy).length === 0 ? "{}" : JSON.stringify(policy, null, 2);
}

export type PolicyResult =
  | { ok: true; value: Record<string, unknown> }
  | { ok: false; error: "sessions.capability.policyJsonInvalid" | "sessions.capability.policyObjectRequired" };

/** The policy typed: blank is {}; text that is not JSON, or JSON that is not an object, is refused. */
export function readPolicy(text: string): PolicyResult {
  const trimmed = text.trim();
  if (!trimmed) return { ok: true, value: {} };
  let value: unknown;
  try {
    value = JSON.parse(trimmed);
  } catch {
    return { ok: false, error: "sessions.capability.policyJsonInvalid" };
  }
  if (value === null || typeof value !== "object" || Array.isArray(value))
    return { ok: false, error: "sessions.capability.policyObjectRequired" };
  return { ok: true, value: value as Record<string, unknown> };
}

export interface PickerItem {
  id: string;
  title: string;
  description: string;
  meta: string;
  icon?: string;
}

/** Items whose title, description and meta, joined by spaces and lower-cased, hold the trimmed lower-cased text. */
export function filterPickerItems(items: readonly PickerItem[], search: string): PickerItem[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...items];
  return items.filter((item) => `${item.title} ${item.description} ${item.meta}`.toLowerCase().includes(needle));
}

/** Clicking an item: multiple choice toggles it (keeping the order of choosing); single choice picks it or none. */
export function toggleChoice(chosen: readonly string[], id: string, multiple: boolean): string[] {
  if (!multiple) return chosen.length === 1 && chosen[0] === id ? [] : [id];
  return chosen.includes(id) ? chosen.filter((x) => x !== id) : [...chosen, id];
}
