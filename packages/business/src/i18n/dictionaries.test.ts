// @vitest-environment node
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import enUS from "./dictionaries/en-US";
import zhCN from "./dictionaries/zh-CN";
import type { ConsoleDictionary } from "./instance";

const here = fileURLToPath(new URL(".", import.meta.url));
const sourceRoots = [join(here, ".."), join(here, "../../../../frontend/src")];

function flatten(dictionary: ConsoleDictionary, prefix = ""): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(dictionary)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === "string") out.set(path, value);
    else for (const [k, v] of flatten(value, path)) out.set(k, v);
  }
  return out;
}

function sourceFiles(dir: string): string[] {
  const files: string[] = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      if (name !== "node_modules" && name !== "dictionaries") files.push(...sourceFiles(path));
    } else if (/\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name)) {
      files.push(path);
    }
  }
  return files;
}

const KEY = String.raw`([A-Za-z][\w-]*(?:\.[\w-]+)+)`;
// t("group.key"), t('group.key'), and translation keys held in fields named
// ...Key (labelKey, titleKey, breadcrumbKey, nameKey, i18nKey).
const usagePatterns = [
  new RegExp(String.raw`\bt\(\s*["'\`]${KEY}["'\`]`, "g"),
  new RegExp(String.raw`\b\w*Key\s*[:=]\s*\{?\s*["']${KEY}["']`, "g"),
];

function keysUsedInSource(): Map<string, string> {
  const used = new Map<string, string>();
  for (const root of sourceRoots) {
    for (const file of sourceFiles(root)) {
      const text = readFileSync(file, "utf8");
      for (const pattern of usagePatterns) {
        for (const match of text.matchAll(pattern)) {
          if (!used.has(match[1])) used.set(match[1], relative(join(here, "../../../.."), file));
        }
      }
    }
  }
  return used;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();

// Texts that read the same in both languages (product names and marks).
const SAME_IN_BOTH = new Set(["app.productName"]);

describe("console dictionaries", () => {
  const en = flatten(enUS);
  const zh = flatten(zhCN);

  it("carry the same keys with the same placeholders", () => {
    expect([...zh.keys()].sort()).toEqual([...en.keys()].sort());
    const mismatched = [...en].filter(([key, text]) => placeholders(text).join() !== placeholders(zh.get(key) ?? "").join());
    expect(mismatched.map(([key]) => key)).toEqual([]);
  });

  it("hold non-empty texts, Chinese ones written in Chinese", () => {
    const empty = [...en, ...zh].filter(([, text]) => text.trim() === "").map(([key]) => key);
    expect(empty).toEqual([]);
    const notChinese = [...zh]
      .filter(([key, text]) => !SAME_IN_BOTH.has(key) && !/[\u3400-\u9fff]/.test(text))
      .map(([key]) => key);
    expect(notChinese).toEqual([]);
  });

  it("contain every key the console code uses", () => {
    const used = keysUsedInSource();
    expect(used.size).toBeGreaterThan(0);
    const missing = [...used].filter(([key]) => !en.has(key) || !zh.has(key)).map(([key, file]) => `${key} (${file})`);
    expect(missing).toEqual([]);
  });
});
