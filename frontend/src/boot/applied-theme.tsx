import { useEffect } from "react";
import { useTheme } from "next-themes";
import {
  applyTheme,
  readThemeOverride,
  resolveTheme,
  THEME_CHANGE_EVENT,
  THEME_OVERRIDE_STORAGE_KEY,
} from "@orvane/business/appearance/theme";

// next-themes keeps the last mode it was given under this key.
const THEME_PROVIDER_STORAGE_KEY = "theme";

/**
 * Hands the stored mode to the theme provider before it first renders, so it
 * starts where the inline bootstrap left the document instead of switching.
 */
export function seedThemeProvider(): void {
  try {
    localStorage.setItem(THEME_PROVIDER_STORAGE_KEY, resolveTheme(readThemeOverride()).mode);
  } catch {
    // without storage the provider starts from its default, "system"
  }
}

/** Applies the stored appearance now and whenever it changes here or in another window. */
export function AppliedTheme() {
  const { setTheme } = useTheme();
  useEffect(() => {
    const apply = () => applyTheme(resolveTheme(readThemeOverride()), setTheme);
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === THEME_OVERRIDE_STORAGE_KEY) apply();
    };
    apply();
    window.addEventListener(THEME_CHANGE_EVENT, apply);
    window.addEventListener("storage", onStorage);
    return () => {
      window.removeEventListener(THEME_CHANGE_EVENT, apply);
      window.removeEventListener("storage", onStorage);
    };
  }, [setTheme]);
  return null;
}
