// The console's single i18next instance and its on-demand dictionaries.
import i18next, { type i18n as I18nInstance } from "i18next";
import { normaliseConsoleLocale, readStoredConsoleLocale, type ConsoleLocale } from "./locale";

export type ConsoleDictionary = { [key: string]: string | ConsoleDictionary };

const NAMESPACE = "translation";

type DictionaryModuleLoader = () => Promise<{ default: ConsoleDictionary }>;

// Each dictionary is its own chunk, fetched the first time its language is used.
const coreDictionaryLoaders: Record<ConsoleLocale, DictionaryModuleLoader> = {
  "zh-CN": () => import("./dictionaries/zh-CN"),
  "en-US": () => import("./dictionaries/en-US"),
};

// The features' dictionaries, set once by the app from its feature list.
let featureDictionaryLoaders: Record<ConsoleLocale, readonly DictionaryModuleLoader[]> = { "zh-CN": [], "en-US": [] };

let instance: I18nInstance | null = null;
const pendingLoads = new Map<ConsoleLocale, Promise<void>>();
// A locale counts as loaded only once the core and every feature dictionary are in.
const loadedLocales = new Set<ConsoleLocale>();

/**
 * Sets the feature dictionaries merged into the one namespace whenever a locale
 * loads. A locale loaded before is loaded again (with the new set) on next use.
 */
export function setFeatureDictionaries(loaders: Record<ConsoleLocale, readonly DictionaryModuleLoader[]>): void {
  featureDictionaryLoaders = { "zh-CN": [...loaders["zh-CN"]], "en-US": [...loaders["en-US"]] };
  loadedLocales.clear();
  pendingLoads.clear();
}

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
  return instance !== null && loadedLocales.has(normaliseConsoleLocale(locale));
}

/**
 * Fetches a locale's core and feature dictionaries once and merges them into the
 * one namespace, all at once when every one has arrived; concurrent loads share
 * one fetch. One failing dictionary fails the load (and a later call tries again).
 */
export function loadDictionary(locale: unknown): Promise<void> {
  const lng = normaliseConsoleLocale(locale);
  const i18n = currentInstance();
  if (loadedLocales.has(lng)) return Promise.resolve();
  let pending = pendingLoads.get(lng);
  if (!pending) {
    const loaders = [coreDictionaryLoaders[lng], ...featureDictionaryLoaders[lng]];
    const load: Promise<void> = Promise.all(loaders.map((loader) => loader()))
      .then((modules) => {
        // A newer feature set replaced this load while it ran: load with that one.
        if (pendingLoads.get(lng) !== load) return loadDictionary(lng);
        for (const module of modules) i18n.addResourceBundle(lng, NAMESPACE, module.default, true, true);
        loadedLocales.add(lng);
      })
      .finally(() => {
        if (pendingLoads.get(lng) === load) pendingLoads.delete(lng);
      });
    pending = load;
    pendingLoads.set(lng, pending);
  }
  return pending;
}

let languageRequest = 0;

/**
 * Loads the locale's dictionaries and switches the instance to it, unless a
 * newer switch was asked for meanwhile: the last switch asked for wins, whatever
 * order the dictionaries arrive in.
 */
export async function changeConsoleLanguage(locale: unknown): Promise<I18nInstance> {
  const lng = normaliseConsoleLocale(locale);
  const request = ++languageRequest;
  const i18n = ensureI18nInstance(lng);
  await loadDictionary(lng);
  if (request === languageRequest && i18n.language !== lng) await i18n.changeLanguage(lng);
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
