// The console's build treats its own modules as free of side effects (vite.config.ts), so a module
// imported only for what it does on import is dropped unless the config names it. This finds every
// such import in the console's sources and checks that its target is one the config keeps.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { KEPT_FOR_EFFECT } from "./kept-for-effect";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../../..");
const roots = [join(repo, "frontend/src"), join(repo, "packages/business/src")];

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function resolveTarget(from: string, spec: string): string {
  const base = spec.startsWith("@/")
    ? join(repo, "frontend/src", spec.slice(2))
    : spec.startsWith("@orvane/business/")
      ? join(repo, "packages/business/src", spec.slice("@orvane/business/".length))
      : resolve(dirname(from), spec);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts")]) {
    try {
      readFileSync(candidate);
      return candidate;
    } catch {
      // try the next form
    }
  }
  return base;
}

describe("imports made for their effect", () => {
  it("reach only modules the build keeps", () => {
    const found: string[] = [];
    const dropped: string[] = [];
    for (const file of roots.flatMap(sources)) {
      for (const match of readFileSync(file, "utf8").matchAll(/^import\s+["']([^"']+)["'];?\s*$/gm)) {
        const spec = match[1];
        if (
          spec.endsWith(".css") ||
          !(spec.startsWith(".") || spec.startsWith("@/") || spec.startsWith("@orvane/business/"))
        )
          continue;
        const target = resolveTarget(file, spec);
        found.push(target);
        if (!KEPT_FOR_EFFECT.test(target)) dropped.push(`${relative(repo, file)} -> ${spec}`);
      }
    }
    expect(found.length).toBeGreaterThan(0);
    expect(dropped).toEqual([]);
  });
});
