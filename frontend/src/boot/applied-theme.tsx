import { useEffect } from "react";
import { useTheme } from "next-themes";
import {
  applyTheme,
  readThemeOverride,
  resolveTheme,
  THEME_CHANGE_EVENT,
  THEME_OVERRIDE_STORAGE_KEY,
} from "@orvane/business/features/appearance";
import { localStore } from "@orvane/business/storage/local-storage";
import { THEME_PROVIDER_STORAGE_KEY } from "@orvane/business/storage/storage-keys";

/**
 * Hands the stored mode to the theme provider before it first renders, so it
 * starts where the inline bootstrap left the document instead of switching.
 */
export function seedThemeProvider(): void {
  // Without storage the provider starts from its default, "system".
  localStore.write(THEME_PROVIDER_STORAGE_KEY, resolveTheme(readThemeOverride()).mode);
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
