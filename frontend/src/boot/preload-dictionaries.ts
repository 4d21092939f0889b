// Starts fetching the dictionaries of the language the first page will show
// while the entry route still waits for the host, so the locale provider does
// not begin the fetch only after the route and page chunks have arrived. The
// provider's own load joins the same fetch.
import { loadDictionary } from "@orvane/business/i18n/instance";
import { normaliseConsoleLocale, readStoredConsoleLocale } from "@orvane/business/i18n/locale";
import "./feature-wiring";

export function preloadStartupDictionaries(): Promise<void> {
  // A failed fetch is retried by the provider, which then shows its own state.
  return loadDictionary(normaliseConsoleLocale(readStoredConsoleLocale())).catch(() => undefined);
}
