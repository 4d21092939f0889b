// Finds the translation keys the console's source code uses, for the check
// that every one of them is in the dictionaries.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, sep } from "node:path";

function sourceFiles(dir: string): string[] {
  const files: string[] = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      // Dictionaries hold texts, not uses of keys.
      const isDictionaryFolder = name === "dictionaries" || (name === "i18n" && dir.split(sep).includes("features"));
      if (name !== "node_modules" && !isDictionaryFolder) files.push(...sourceFiles(path));
    } else if (/\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name)) {
      files.push(path);
    }
  }
  return files;
}

const KEY = String.raw`([A-Za-z][\w-]*(?:\.[\w-]+)+)`;
// Literal dotted keys passed to t(), and translation keys held in fields named
// ...Key (labelKey, titleKey, breadcrumbKey, nameKey, i18nKey).
const usagePatterns = [
  new RegExp(String.raw`\bt\(\s*["'\`]${KEY}["'\`]`, "g"),
  new RegExp(String.raw`\b\w*Key\s*[:=]\s*\{?\s*["']${KEY}["']`, "g"),
];

/** Key -> the first file (relative to `base`) using it. */
export function keysUsedInSource(roots: readonly string[], base: string): Map<string, string> {
  const used = new Map<string, string>();
  for (const root of roots) {
    for (const file of sourceFiles(root)) {
      const text = readFileSync(file, "utf8");
      for (const pattern of usagePatterns) {
        for (const match of text.matchAll(pattern)) {
          if (!used.has(match[1])) used.set(match[1], relative(base, file));
        }
      }
    }
  }
  return used;
}
