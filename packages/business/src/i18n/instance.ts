// The console's single i18next instance and its on-demand dictionaries.
import i18next, { type i18n as I18nInstance } from "i18next";
import { normaliseConsoleLocale, readStoredConsoleLocale, type ConsoleLocale } from "./locale";

export type ConsoleDictionary = { [key: string]: string | ConsoleDictionary };

const NAMESPACE = "translation";

// Each dictionary is its own chunk, fetched the first time its language is used.
const dictionaryLoaders: Record<ConsoleLocale, () => Promise<{ default: ConsoleDictionary }>> = {
  "zh-CN": () => import("./dictionaries/zh-CN"),
  "en-US": () => import("./dictionaries/en-US"),
};

let instance: I18nInstance | null = null;
const pendingLoads = new Map<ConsoleLocale, Promise<void>>();

/** Creates the instance on first use; later calls switch to an already loaded locale. */
export function ensureI18nInstance(locale?: unknown): I18nInstance {
  const lng = normaliseConsoleLocale(locale);
  if (!instance) {
    instance = createInstance(lng);
    return instance;
  }
  if (hasDictionary(lng) && instance.language !== lng) void instance.changeLanguage(lng);
  return instance;
}

function currentInstance(): I18nInstance {
  instance ??= createInstance("zh-CN");
  return instance;
}

function createInstance(lng: ConsoleLocale): I18nInstance {
  const created = i18next.createInstance();
  void created.init({
    lng,
    fallbackLng: "zh-CN",
    initAsync: false,
    resources: {},
    ns: [NAMESPACE],
    defaultNS: NAMESPACE,
    nsSeparator: false,
    interpolation: { escapeValue: false },
    // An empty text counts as missing, so the fallback language fills it.
    returnEmptyString: false,
    returnNull: false,
    showSupportNotice: false,
  });
  return created;
}

export function hasDictionary(locale: unknown): boolean {
  return instance?.hasResourceBundle(normaliseConsoleLocale(locale), NAMESPACE) ?? false;
}

/** Fetches and adds a locale's dictionary once; concurrent loads share one fetch. */
export function loadDictionary(locale: unknown): Promise<void> {
  const lng = normaliseConsoleLocale(locale);
  const i18n = currentInstance();
  if (i18n.hasResourceBundle(lng, NAMESPACE)) return Promise.resolve();
  let pending = pendingLoads.get(lng);
  if (!pending) {
    pending = dictionaryLoaders[lng]()
      .then((module) => {
        i18n.addResourceBundle(lng, NAMESPACE, module.default, true, true);
      })
      .finally(() => pendingLoads.delete(lng));
    pendingLoads.set(lng, pending);
  }
  return pending;
}

export async function changeConsoleLanguage(locale: unknown): Promise<I18nInstance> {
  const lng = normaliseConsoleLocale(locale);
  const i18n = ensureI18nInstance(lng);
  await loadDictionary(lng);
  if (i18n.language !== lng) await i18n.changeLanguage(lng);
  return i18n;
}

/** Placeholder values of a lookup ({{name}} in a text). */
export type TranslateOptions = Record<string, unknown>;

/** Lookup bound to one locale; a key whose dictionary is not loaded comes back as itself. */
export function translateIn(locale: ConsoleLocale, key: string, options?: TranslateOptions): string {
  if (!hasDictionary(locale)) return key;
  // Keys are plain strings here, not the typed key union of i18next.
  const lookup = currentInstance().getFixedT(locale, NAMESPACE) as (key: string, options?: object) => unknown;
  return String(lookup(key, options));
}

/**
 * Translate for code outside components (request layer, auth service, stores):
 * the stored locale when there is one, else the instance's current language.
 */
export function t(key: string, options?: TranslateOptions): string {
  const stored = readStoredConsoleLocale();
  const locale = stored || normaliseConsoleLocale(currentInstance().language);
  return translateIn(locale, key, options);
}
