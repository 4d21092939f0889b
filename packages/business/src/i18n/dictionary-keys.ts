// Dictionary shape helpers for the completeness and clash checks.
import type { ConsoleDictionary } from "./instance";

/** Dotted key -> text for every leaf of a nested dictionary. */
export function flattenDictionary(dictionary: ConsoleDictionary, prefix = ""): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(dictionary)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === "string") out.set(path, value);
    else for (const [k, v] of flattenDictionary(value, path)) out.set(k, v);
  }
  return out;
}

/** The {{name}} placeholders of a text, sorted. */
export function placeholdersOf(text: string): string[] {
  return [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
}

/**
 * Problems of one dictionary pair that must hold the same keys: keys missing
 * on either side, placeholders that differ, empty texts.
 */
export function dictionaryPairProblems(
  a: { locale: string; dictionary: ConsoleDictionary },
  b: { locale: string; dictionary: ConsoleDictionary },
): string[] {
  const left = flattenDictionary(a.dictionary);
  const right = flattenDictionary(b.dictionary);
  const problems: string[] = [];
  for (const key of left.keys()) if (!right.has(key)) problems.push(`${key}: missing in ${b.locale}`);
  for (const key of right.keys()) if (!left.has(key)) problems.push(`${key}: missing in ${a.locale}`);
  for (const [key, text] of left) {
    const other = right.get(key);
    if (other !== undefined && placeholdersOf(text).join() !== placeholdersOf(other).join()) {
      problems.push(`${key}: placeholders differ between ${a.locale} and ${b.locale}`);
    }
  }
  for (const [locale, map] of [
    [a.locale, left],
    [b.locale, right],
  ] as const) {
    for (const [key, text] of map) if (text.trim() === "") problems.push(`${key}: empty in ${locale}`);
  }
  return problems;
}
