import { afterEach, describe, expect, it } from "vitest";
import { hasDictionary } from "@orvane/business/i18n/instance";
import { CONSOLE_LOCALE_STORAGE_KEY } from "@orvane/business/i18n/locale";
import { preloadStartupDictionaries } from "./preload-dictionaries";

afterEach(() => localStorage.clear());

describe("start-up dictionary preload", () => {
  it("loads the stored language's dictionaries, and only those, before anything renders", async () => {
    localStorage.setItem(CONSOLE_LOCALE_STORAGE_KEY, "en-US");
    await preloadStartupDictionaries();
    expect(hasDictionary("en-US")).toBe(true);
    expect(hasDictionary("zh-CN")).toBe(false);
  });
});
