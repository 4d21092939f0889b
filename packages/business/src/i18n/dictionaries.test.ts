// @vitest-environment node
import { describe, expect, it } from "vitest";
import enUS from "./dictionaries/en-US";
import zhCN from "./dictionaries/zh-CN";
import { dictionaryPairProblems, flattenDictionary } from "./dictionary-keys";

// Texts that read the same in both languages (product names and marks).
const SAME_IN_BOTH = new Set(["app.productName"]);

// The features' dictionaries and the keys used in the source are checked where
// the app composes its features (frontend/src/app-features.test.ts).
describe("console core dictionaries", () => {
  const zh = flattenDictionary(zhCN);

  it("carry the same keys with the same placeholders and no empty text", () => {
    expect(
      dictionaryPairProblems({ locale: "zh-CN", dictionary: zhCN }, { locale: "en-US", dictionary: enUS }),
    ).toEqual([]);
  });

  it("hold Chinese texts written in Chinese", () => {
    const notChinese = [...zh]
      .filter(([key, text]) => !SAME_IN_BOTH.has(key) && !/[\u3400-\u9fff]/.test(text))
      .map(([key]) => key);
    expect(notChinese).toEqual([]);
  });
});
