// The appearance chosen on this installation: font size (interface density)
// and colour mode, kept in local storage and applied to the document.
import { z } from "zod";
import { localStore } from "../../../storage/local-storage";
import { THEME_OVERRIDE_STORAGE_KEY } from "../../../storage/storage-keys";

export { THEME_OVERRIDE_STORAGE_KEY };
export const THEME_CHANGE_EVENT = "orvane:console-theme-change";

export const FONT_SIZES = ["small", "medium", "large"] as const;
export const THEME_MODES = ["system", "light", "dark"] as const;
export type FontSize = (typeof FONT_SIZES)[number];
export type ThemeMode = (typeof THEME_MODES)[number];

/** "" means no choice: the built-in default applies. */
export interface ThemeOverride {
  font_size: FontSize | "";
  mode: ThemeMode | "";
}
export interface ResolvedTheme {
  fontSize: FontSize;
  mode: ThemeMode;
}

export const EMPTY_THEME_OVERRIDE: ThemeOverride = { font_size: "", mode: "" };

const overrideSchema = z.object({
  font_size: z.enum([...FONT_SIZES, ""]).default(""),
  mode: z.enum([...THEME_MODES, ""]).default(""),
});

function parseObject(raw: string): Record<string, unknown> | null {
  try {
    const parsed: unknown = JSON.parse(raw);
    return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)
      ? (parsed as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

function store(override: ThemeOverride): void {
  if (!override.font_size && !override.mode) localStore.remove(THEME_OVERRIDE_STORAGE_KEY);
  else localStore.write(THEME_OVERRIDE_STORAGE_KEY, JSON.stringify(override));
}

/** Values of older clients: "black" mode, "xlarge" font size and a colour preset. */
function migrate(record: Record<string, unknown> | null): ThemeOverride | null {
  if (!record) return null;
  const legacy = record.mode === "black" || record.font_size === "xlarge" || "color_preset" in record;
  if (!legacy) return null;
  const candidate = overrideSchema.safeParse({
    mode: record.mode === "black" ? "" : record.mode,
    font_size: record.font_size === "xlarge" ? "" : record.font_size,
  });
  return candidate.success ? candidate.data : null;
}

/** The stored override, validated and migrated; empty when nothing valid is stored. */
export function readThemeOverride(): ThemeOverride {
  const raw = localStore.read(THEME_OVERRIDE_STORAGE_KEY);
  if (raw === null) return { ...EMPTY_THEME_OVERRIDE };
  const record = parseObject(raw);
  const valid = record ? overrideSchema.safeParse(record) : null;
  if (valid?.success) {
    if (record && "color_preset" in record) store(valid.data);
    return valid.data;
  }
  const migrated = migrate(record);
  if (migrated) {
    store(migrated);
    return migrated;
  }
  store(EMPTY_THEME_OVERRIDE);
  return { ...EMPTY_THEME_OVERRIDE };
}

export function resolveTheme(override: ThemeOverride): ResolvedTheme {
  return { fontSize: override.font_size || "medium", mode: override.mode || "system" };
}

/** Validates and stores the override (an all-empty one removes the entry), then announces it. */
export function writeThemeOverride(override: ThemeOverride): ThemeOverride {
  const validated = overrideSchema.parse(override);
  store(validated);
  if (typeof window !== "undefined") window.dispatchEvent(new Event(THEME_CHANGE_EVENT));
  return validated;
}

/** Sets density and colour scheme on the document and hands the mode to the theme provider. */
export function applyTheme(resolved: ResolvedTheme, setColourMode: (mode: ThemeMode) => void): void {
  const root = document.documentElement;
  root.setAttribute("data-ui-font-size", resolved.fontSize);
  root.style.colorScheme = resolved.mode === "system" ? "light dark" : resolved.mode;
  setColourMode(resolved.mode);
}
