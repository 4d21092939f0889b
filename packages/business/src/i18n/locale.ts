// Interface language: the two console locales, the signed-out locale store,
// the mapping to the server's reply-language preference and the window events.

export const CONSOLE_LOCALES = ["zh-CN", "en-US"] as const;
export type ConsoleLocale = (typeof CONSOLE_LOCALES)[number];

export const DEFAULT_CONSOLE_LOCALE: ConsoleLocale = "zh-CN";

/** Local-storage entry holding the locale while nobody is signed in. */
export const CONSOLE_LOCALE_STORAGE_KEY = "orvane.console.locale:v1";
/** Sent after the locale store was written (unless the writer asked for silence). */
export const CONSOLE_LOCALE_CHANGE_EVENT = "orvane:console-locale-change";
/** Sent after a signed-in user's language change has been saved to the server. */
export const CONSOLE_USER_LANGUAGE_CHANGE_EVENT = "orvane:console-user-language-change";

export type ResponseLanguageMode = "zh" | "en";

export interface ConsoleLanguageOption {
  locale: ConsoleLocale;
  nameKey: "locale.zhCN" | "locale.enUS";
  shortMark: string;
}

/** The language menu, in display order. Its label is `locale.label`. */
export const CONSOLE_LANGUAGES: readonly ConsoleLanguageOption[] = [
  { locale: "zh-CN", nameKey: "locale.zhCN", shortMark: "中" },
  { locale: "en-US", nameKey: "locale.enUS", shortMark: "EN" },
];

export function isConsoleLocale(value: unknown): value is ConsoleLocale {
  return value === "zh-CN" || value === "en-US";
}

export function normaliseConsoleLocale(value: unknown): ConsoleLocale {
  return isConsoleLocale(value) ? value : DEFAULT_CONSOLE_LOCALE;
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The stored locale when valid, else "" (an invalid stored value is removed). */
export function readStoredConsoleLocale(): ConsoleLocale | "" {
  const store = storage();
  if (!store) return "";
  try {
    const raw = store.getItem(CONSOLE_LOCALE_STORAGE_KEY);
    if (raw === null) return "";
    if (isConsoleLocale(raw)) return raw;
    store.removeItem(CONSOLE_LOCALE_STORAGE_KEY);
  } catch {
    // storage unavailable: nothing stored
  }
  return "";
}

export function storeConsoleLocale(locale: unknown, silent = false): ConsoleLocale {
  const normalised = normaliseConsoleLocale(locale);
  try {
    storage()?.setItem(CONSOLE_LOCALE_STORAGE_KEY, normalised);
  } catch {
    // a full or blocked storage only loses the preference
  }
  if (!silent) dispatch(CONSOLE_LOCALE_CHANGE_EVENT);
  return normalised;
}

export function clearStoredConsoleLocale(): void {
  try {
    storage()?.removeItem(CONSOLE_LOCALE_STORAGE_KEY);
  } catch {
    // ignored
  }
}

export function localeToResponseLanguageMode(locale: unknown): ResponseLanguageMode {
  return locale === "en-US" ? "en" : "zh";
}

export function responseLanguageModeToLocale(mode: unknown): ConsoleLocale {
  return mode === "en" ? "en-US" : "zh-CN";
}

export function consoleLocaleShortMark(locale: unknown): string {
  return CONSOLE_LANGUAGES.find((option) => option.locale === locale)?.shortMark ?? "中";
}

export function announceUserLanguageChange(): void {
  dispatch(CONSOLE_USER_LANGUAGE_CHANGE_EVENT);
}

function dispatch(name: string): void {
  if (typeof window === "undefined") return;
  window.dispatchEvent(new Event(name));
}
