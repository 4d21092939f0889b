// @vitest-environment node
// The composed console: no two features (or a feature and the app) claim the
// same route, path, channel message type or translation key; every feature's
// dictionaries are complete in both languages; every key the code uses exists.
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import coreEnUS from "@orvane/business/i18n/dictionaries/en-US";
import coreZhCN from "@orvane/business/i18n/dictionaries/zh-CN";
import { dictionaryPairProblems, flattenDictionary } from "@orvane/business/i18n/dictionary-keys";
import { findManifestClashes } from "@orvane/business/manifest/manifest-clashes";
import { keysUsedInSource } from "@orvane/business/testing/dictionary-usage";
import { APP_FEATURES } from "./app-features";
import { CORE_PATHS, CORE_ROUTE_IDS } from "./route-table";

const core = {
  routeIds: CORE_ROUTE_IDS,
  paths: CORE_PATHS,
  dictionaries: { "zh-CN": coreZhCN, "en-US": coreEnUS },
};

// Texts that read the same in both languages (product names and marks).
const SAME_IN_BOTH = new Set(["app.productName"]);

async function mergedDictionaries() {
  const merged = { "zh-CN": new Map(flattenDictionary(coreZhCN)), "en-US": new Map(flattenDictionary(coreEnUS)) };
  for (const feature of APP_FEATURES) {
    if (!feature.dictionaries) continue;
    for (const locale of ["zh-CN", "en-US"] as const) {
      for (const [key, text] of flattenDictionary((await feature.dictionaries[locale]()).default))
        merged[locale].set(key, text);
    }
  }
  return merged;
}

describe("app features", () => {
  it("claim no route id, path, channel message type or translation key twice", async () => {
    expect(await findManifestClashes(APP_FEATURES, core)).toEqual([]);
  });

  it.each(APP_FEATURES.filter((feature) => feature.dictionaries).map((feature) => [feature.name, feature] as const))(
    "%s: dictionaries carry the same keys and placeholders, non-empty, Chinese in Chinese",
    async (_name, feature) => {
      const zh = (await feature.dictionaries!["zh-CN"]()).default;
      const en = (await feature.dictionaries!["en-US"]()).default;
      expect(dictionaryPairProblems({ locale: "zh-CN", dictionary: zh }, { locale: "en-US", dictionary: en })).toEqual(
        [],
      );
      const notChinese = [...flattenDictionary(zh)]
        .filter(([key, text]) => !SAME_IN_BOTH.has(key) && !/[\u3400-\u9fff]/.test(text))
        .map(([key]) => key);
      expect(notChinese).toEqual([]);
    },
  );

  it("the dictionaries contain every key the console code uses", async () => {
    const here = fileURLToPath(new URL(".", import.meta.url));
    const used = keysUsedInSource([here, join(here, "../../packages/business/src")], join(here, "../.."));
    expect(used.size).toBeGreaterThan(0);
    const merged = await mergedDictionaries();
    const missing = [...used]
      .filter(([key]) => !merged["en-US"].has(key) || !merged["zh-CN"].has(key))
      .map(([key, file]) => `${key} (${file})`);
    expect(missing).toEqual([]);
  });
});
