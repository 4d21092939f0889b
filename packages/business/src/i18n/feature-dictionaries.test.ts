import { afterEach, expect, it } from "vitest";
import type { ConsoleDictionary } from "./instance";
import { changeConsoleLanguage, hasDictionary, loadDictionary, setFeatureDictionaries, translateIn } from "./instance";

function gated(dictionary: ConsoleDictionary) {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open, loader: async () => (await opened, { default: dictionary }) };
}

afterEach(() => setFeatureDictionaries({ "zh-CN": [], "en-US": [] }));

it("a locale is loaded only when the core and every feature dictionary are in, merged into one namespace", async () => {
  const skills = gated({ skills: { title: "Skills" } });
  const triggers = gated({ triggers: { title: "Triggers" } });
  setFeatureDictionaries({ "en-US": [skills.loader, triggers.loader], "zh-CN": [] });

  const load = loadDictionary("en-US");
  skills.open();
  await new Promise((resolve) => setTimeout(resolve, 20));
  expect(hasDictionary("en-US"), "one feature dictionary still missing").toBe(false);

  triggers.open();
  await load;
  expect(hasDictionary("en-US")).toBe(true);
  expect(["skills.title", "triggers.title", "login.loginEnter"].map((key) => translateIn("en-US", key))).toEqual([
    "Skills",
    "Triggers",
    "Login and enter",
  ]);
});

it("a failing feature dictionary fails the load and a later load tries again", async () => {
  let calls = 0;
  const flaky = async () => {
    calls += 1;
    if (calls === 1) throw new Error("chunk failed");
    return { default: { flaky: { title: "再来" } } };
  };
  setFeatureDictionaries({ "zh-CN": [flaky], "en-US": [] });
  await expect(loadDictionary("zh-CN")).rejects.toThrow("chunk failed");
  expect(hasDictionary("zh-CN")).toBe(false);
  await loadDictionary("zh-CN");
  expect(hasDictionary("zh-CN")).toBe(true);
  expect(translateIn("zh-CN", "flaky.title")).toBe("再来");
});

it("quick switches leave the instance on the last language asked for, even when an earlier dictionary arrives last", async () => {
  await changeConsoleLanguage("zh-CN");
  const english = gated({ late: { title: "Late" } });
  setFeatureDictionaries({ "en-US": [english.loader], "zh-CN": [] });
  const toEnglish = changeConsoleLanguage("en-US");
  const i18n = await changeConsoleLanguage("zh-CN");
  expect(i18n.language).toBe("zh-CN");
  english.open();
  await toEnglish;
  expect(i18n.language).toBe("zh-CN");
});
