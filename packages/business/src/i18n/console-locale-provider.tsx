// Chooses, keeps and applies the interface language: from the locale store while
// nobody is signed in, from the user's reply-language preference while signed in.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { I18nextProvider } from "react-i18next";
import { authService, type AuthListener } from "../auth/auth-service";
import {
  changeConsoleLanguage,
  ensureI18nInstance,
  hasDictionary,
  translateIn,
  type TranslateOptions,
} from "./instance";
import { queuePreferenceWrite } from "./preference-writes";
import {
  announceUserLanguageChange,
  clearStoredConsoleLocale,
  CONSOLE_LOCALE_CHANGE_EVENT,
  CONSOLE_LOCALE_STORAGE_KEY,
  localeToResponseLanguageMode,
  normaliseConsoleLocale,
  readStoredConsoleLocale,
  responseLanguageModeToLocale,
  storeConsoleLocale,
  type ConsoleLocale,
} from "./locale";

export type ConsoleTranslate = (key: string, options?: TranslateOptions) => string;

export interface ConsoleLocaleContextValue {
  /** the language on screen */
  locale: ConsoleLocale;
  /** the language last asked for: it differs from `locale` while its dictionary loads */
  requestedLocale: ConsoleLocale;
  setLocale: (locale: unknown) => void;
  t: ConsoleTranslate;
}

/**
 * The part of the user's server preference record the provider reads and
 * writes. The record travels back whole on save, with only the mode changed.
 */
export interface ReplyLanguagePreference {
  response_language_mode: string;
}

/** What the provider needs from the rest of the console: the app passes the preference calls. */
export interface ConsoleLocaleDeps<P extends ReplyLanguagePreference = ReplyLanguagePreference> {
  auth: { hasSession(): boolean; subscribe(listener: AuthListener): () => void };
  readPreference(): Promise<P>;
  savePreference(preference: P): Promise<P>;
}

const noServerPreference = () => Promise.reject(new Error("no preference calls were given to the locale provider"));

// Without the preference calls a signed-in user keeps the local language.
const defaultDeps: ConsoleLocaleDeps = {
  auth: authService,
  readPreference: noServerPreference,
  savePreference: noServerPreference,
};

const ConsoleLocaleContext = createContext<ConsoleLocaleContextValue | null>(null);

function bindTranslate(locale: ConsoleLocale): ConsoleTranslate {
  return (key, options) => translateIn(locale, key, options);
}

function setDocumentLang(locale: ConsoleLocale): void {
  if (typeof document !== "undefined") document.documentElement.lang = locale;
}

export function ConsoleLocaleProvider<P extends ReplyLanguagePreference = ReplyLanguagePreference>({
  children,
  fallback = null,
  // The default's calls always reject, so it serves every record type.
  deps = defaultDeps as unknown as ConsoleLocaleDeps<P>,
}: {
  children: ReactNode;
  /** Shown instead of the children until the language is settled (it must carry no text). */
  fallback?: ReactNode;
  deps?: ConsoleLocaleDeps<P>;
}) {
  const [initial] = useState(() => {
    const stored = readStoredConsoleLocale();
    const locale = normaliseConsoleLocale(stored);
    return { locale, chosen: stored !== "", instance: ensureI18nInstance(locale) };
  });
  // The locale asked for, and the one on screen: a locale is shown only once its
  // dictionaries are in, and until then the page stays (in the previous language).
  const [locale, setLocaleState] = useState<ConsoleLocale>(initial.locale);
  const [shownLocale, setShownLocale] = useState<ConsoleLocale | null>(() =>
    hasDictionary(initial.locale) ? initial.locale : null,
  );
  const [settled, setSettled] = useState(() => !deps.auth.hasSession());

  const currentLocale = useRef(initial.locale);
  // Whether the language in use was chosen on this machine (not only the default,
  // nor what a sign-out left behind): only such a choice is written to the server at sign-in.
  const localChoice = useRef(initial.chosen);
  // Only the newest dictionary load may mark ready; only the newest server
  // synchronisation may apply its result.
  const loadSequence = useRef(0);
  const syncSequence = useRef(0);
  const depsRef = useRef(deps);
  depsRef.current = deps;

  const applyLocale = useCallback((value: unknown) => {
    const next = normaliseConsoleLocale(value);
    currentLocale.current = next;
    setLocaleState(next);
    if (hasDictionary(next)) setShownLocale(next);
  }, []);

  const synchronise = useCallback(
    async (requested?: ConsoleLocale) => {
      const { auth, readPreference, savePreference } = depsRef.current;
      const sequence = ++syncSequence.current;
      const isCurrent = () => sequence === syncSequence.current;
      clearStoredConsoleLocale();
      let read: P | undefined;
      try {
        let result: P;
        if (requested) {
          // Read and write back as one step, never between another writer's read and write.
          const mode = localeToResponseLanguageMode(requested);
          result = await queuePreferenceWrite(async () => {
            const current = await readPreference();
            read = current;
            return mode === current.response_language_mode
              ? current
              : savePreference({ ...current, response_language_mode: mode });
          });
        } else {
          read = await readPreference();
          result = read;
        }
        if (!isCurrent() || !auth.hasSession()) return;
        applyLocale(responseLanguageModeToLocale(result.response_language_mode));
        if (requested) announceUserLanguageChange();
      } catch {
        // The server keeps the language it has; show that one when it was read.
        if (isCurrent() && read && auth.hasSession()) {
          applyLocale(responseLanguageModeToLocale(read.response_language_mode));
        }
      } finally {
        if (isCurrent()) setSettled(true);
      }
    },
    [applyLocale],
  );

  // Load the dictionary of every newly chosen locale before showing it.
  useEffect(() => {
    const sequence = ++loadSequence.current;
    changeConsoleLanguage(locale).then(
      () => {
        if (sequence !== loadSequence.current) return;
        setShownLocale(locale);
      },
      () => {
        // A dictionary that cannot be loaded leaves the console not ready.
      },
    );
  }, [locale]);

  useEffect(() => {
    const { auth } = depsRef.current;
    if (auth.hasSession()) void synchronise();
    const unsubscribe = auth.subscribe((event) => {
      syncSequence.current += 1;
      if (event.type === "signed-in") {
        setSettled(false);
        const chosen = localChoice.current;
        localChoice.current = false;
        void synchronise(chosen ? currentLocale.current : undefined);
        return;
      }
      storeConsoleLocale(currentLocale.current, true);
      applyLocale(currentLocale.current);
      setSettled(true);
    });
    const applyStored = () => {
      if (depsRef.current.auth.hasSession()) return;
      const stored = readStoredConsoleLocale();
      if (stored) localChoice.current = true;
      applyLocale(stored);
    };
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === CONSOLE_LOCALE_STORAGE_KEY) applyStored();
    };
    window.addEventListener(CONSOLE_LOCALE_CHANGE_EVENT, applyStored);
    window.addEventListener("storage", onStorage);
    return () => {
      unsubscribe();
      syncSequence.current += 1;
      window.removeEventListener(CONSOLE_LOCALE_CHANGE_EVENT, applyStored);
      window.removeEventListener("storage", onStorage);
    };
  }, [applyLocale, synchronise]);

  const setLocale = useCallback(
    (value: unknown) => {
      const next = normaliseConsoleLocale(value);
      applyLocale(next);
      if (depsRef.current.auth.hasSession()) void synchronise(next);
      else {
        localChoice.current = true;
        storeConsoleLocale(next, true);
      }
    },
    [applyLocale, synchronise],
  );

  useEffect(() => {
    if (shownLocale) setDocumentLang(shownLocale);
  }, [shownLocale]);

  const value = useMemo<ConsoleLocaleContextValue>(() => {
    const onScreen = shownLocale ?? locale;
    return { locale: onScreen, requestedLocale: locale, setLocale, t: bindTranslate(onScreen) };
  }, [shownLocale, locale, setLocale]);

  return (
    <I18nextProvider i18n={initial.instance}>
      <ConsoleLocaleContext.Provider value={value}>
        {shownLocale !== null && settled ? children : fallback}
      </ConsoleLocaleContext.Provider>
    </I18nextProvider>
  );
}

/** The console locale; fails outside the provider. */
export function useConsoleLocale(): ConsoleLocaleContextValue {
  const value = useContext(ConsoleLocaleContext);
  if (!value) throw new Error("ConsoleLocaleProvider is missing");
  return value;
}

/**
 * For components that may render outside the provider (error pages): falls back
 * to the stored (or default) locale.
 */
export function useOptionalConsoleLocale(): ConsoleLocaleContextValue {
  const value = useContext(ConsoleLocaleContext);
  return useMemo(() => {
    if (value) return value;
    const locale = normaliseConsoleLocale(readStoredConsoleLocale());
    return {
      locale,
      requestedLocale: locale,
      setLocale: (next: unknown) => {
        storeConsoleLocale(next);
      },
      t: bindTranslate(locale),
    };
  }, [value]);
}
