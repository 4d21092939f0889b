// What the list's local search compares: a record's text and the filter over it.

const HIDDEN_KEY_PARTS = [
  "apikey",
  "api_key",
  "api-key",
  "password",
  "secret",
  "token",
  "credential",
  "privatekey",
  "private_key",
  "private-key",
];
const MAX_DEPTH = 4;

function isHiddenKey(key: string): boolean {
  const lower = key.toLowerCase();
  return HIDDEN_KEY_PARTS.some((part) => lower.includes(part));
}

/**
 * Default search text of a record: every string, number and boolean found
 * depth-first up to depth 4, skipping nulls, objects already seen and any key
 * that names a credential (so `access_token` and `clientSecret` never match).
 */
export function defaultSearchText(record: unknown): string {
  const parts: string[] = [];
  const seen = new WeakSet<object>();
  const walk = (value: unknown, depth: number) => {
    if (value === null || value === undefined || depth > MAX_DEPTH) return;
    if (typeof value === "string" || typeof value === "number" || typeof value === "boolean") {
      parts.push(String(value));
      return;
    }
    if (typeof value !== "object" || seen.has(value)) return;
    seen.add(value);
    if (Array.isArray(value)) {
      for (const item of value) walk(item, depth + 1);
      return;
    }
    for (const [key, child] of Object.entries(value)) {
      if (!isHiddenKey(key)) walk(child, depth + 1);
    }
  };
  walk(record, 0);
  return parts.join(" ");
}

/** The search text as compared: trimmed and lower-cased in the user's locale. */
export function normaliseQuery(query: string, locale?: string): string {
  return query.trim().toLocaleLowerCase(locale);
}

/** Rows whose search text contains the normalised query; all rows for an empty one. */
export function filterRows<T>(
  rows: readonly T[],
  normalisedQuery: string,
  getSearchText: (row: T) => string = defaultSearchText,
  locale?: string,
): readonly T[] {
  if (!normalisedQuery) return rows;
  return rows.filter((row) => getSearchText(row).toLocaleLowerCase(locale).includes(normalisedQuery));
}
