// What choosing an option on the interface settings card stores.
import type { FontSize, ThemeMode, ThemeOverride } from "./theme";

export type InterfaceField = "mode" | "font_size";

const BUILT_IN: { mode: ThemeMode; font_size: FontSize } = { mode: "system", font_size: "medium" };

/**
 * The override after choosing `option` for `field`: the field becomes empty when the option is the
 * built-in default, else the option; the other field is kept. Null when nothing changes (the option
 * was already the resolved choice).
 */
export function chooseInterfaceOption(
  override: ThemeOverride,
  field: InterfaceField,
  option: ThemeMode | FontSize,
): ThemeOverride | null {
  const resolved = override[field] || BUILT_IN[field];
  if (resolved === option) return null;
  const value = option === BUILT_IN[field] ? "" : option;
  return { ...override, [field]: value } as ThemeOverride;
}
