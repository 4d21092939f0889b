// Interface language: the two console locales, the signed-out locale store,
// the mapping to the server's reply-language preference and the window events.
import { localStore } from "../storage/local-storage";
import { CONSOLE_LOCALE_STORAGE_KEY } from "../storage/storage-keys";

export const CONSOLE_LOCALES = ["zh-CN", "en-US"] as const;
export type ConsoleLocale = (typeof CONSOLE_LOCALES)[number];

export const DEFAULT_CONSOLE_LOCALE: ConsoleLocale = "zh-CN";

export { CONSOLE_LOCALE_STORAGE_KEY };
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

/** The stored locale when valid, else "" (an invalid stored value is removed). */
export function readStoredConsoleLocale(): ConsoleLocale | "" {
  const raw = localStore.read(CONSOLE_LOCALE_STORAGE_KEY);
  if (raw === null) return "";
  if (isConsoleLocale(raw)) return raw;
  localStore.remove(CONSOLE_LOCALE_STORAGE_KEY);
  return "";
}

export function storeConsoleLocale(locale: unknown, silent = false): ConsoleLocale {
  const normalised = normaliseConsoleLocale(locale);
  localStore.write(CONSOLE_LOCALE_STORAGE_KEY, normalised);
  if (!silent) dispatch(CONSOLE_LOCALE_CHANGE_EVENT);
  return normalised;
}

export function clearStoredConsoleLocale(): void {
  localStore.remove(CONSOLE_LOCALE_STORAGE_KEY);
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
