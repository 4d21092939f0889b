// Appearance: density and colour mode chosen on this installation.
import type { FeatureManifest } from "../../manifest/feature-manifest";
export {
  applyTheme,
  EMPTY_THEME_OVERRIDE,
  FONT_SIZES,
  readThemeOverride,
  resolveTheme,
  THEME_CHANGE_EVENT,
  THEME_MODES,
  THEME_OVERRIDE_STORAGE_KEY,
  writeThemeOverride,
  type FontSize,
  type ResolvedTheme,
  type ThemeMode,
  type ThemeOverride,
} from "./model/theme";

export { InterfaceSettingsCard } from "./components/interface-settings-card";

export const appearanceFeature: FeatureManifest = {
  name: "appearance",
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
