import { useEffect, useState } from "react";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { SectionCard } from "../../../ui/section-card";
import { SegmentedControl } from "../../../ui/segmented-control";
import { chooseInterfaceOption, type InterfaceField } from "../model/interface-choice";
import {
  readThemeOverride,
  resolveTheme,
  THEME_CHANGE_EVENT,
  THEME_OVERRIDE_STORAGE_KEY,
  writeThemeOverride,
  type ThemeOverride,
} from "../model/theme";

const MODE_OPTIONS = [
  { value: "system", labelKey: "preferences.modeSystem" },
  { value: "light", labelKey: "preferences.modeLight" },
  { value: "dark", labelKey: "preferences.modeDark" },
] as const;
const DENSITY_OPTIONS = [
  { value: "small", labelKey: "preferences.densityCompact" },
  { value: "medium", labelKey: "preferences.densityStandard" },
  { value: "large", labelKey: "preferences.densityComfortable" },
] as const;

/** The stored appearance, followed live (this page, other pages and other windows). */
function useThemeOverride(): ThemeOverride {
  const [override, setOverride] = useState(readThemeOverride);
  useEffect(() => {
    const reread = () => setOverride(readThemeOverride());
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === THEME_OVERRIDE_STORAGE_KEY) reread();
    };
    window.addEventListener(THEME_CHANGE_EVENT, reread);
    window.addEventListener("storage", onStorage);
    return () => {
      window.removeEventListener(THEME_CHANGE_EVENT, reread);
      window.removeEventListener("storage", onStorage);
    };
  }, []);
  return override;
}

/** Appearance and density: each choice is stored at once, there is no save button. */
export function InterfaceSettingsCard() {
  const { t } = useConsoleLocale();
  const override = useThemeOverride();
  const resolved = resolveTheme(override);

  function choose(field: InterfaceField, option: string) {
    const next = chooseInterfaceOption(readThemeOverride(), field, option as never);
    if (next) writeThemeOverride(next);
  }

  const control = (
    field: InterfaceField,
    labelKey: string,
    tipKey: string,
    options: readonly { value: string; labelKey: string }[],
    value: string,
  ) => (
    <div className="flex flex-col gap-2">
      <div>
        <div className="text-sm font-medium text-zinc-800 dark:text-zinc-200">{t(labelKey)}</div>
        <p className="text-xs text-zinc-500 dark:text-zinc-400">{t(tipKey)}</p>
      </div>
      <SegmentedControl
        label={t(labelKey)}
        className="flex w-full [&>button]:flex-1"
        options={options.map((option) => ({ value: option.value, label: t(option.labelKey) }))}
        value={value}
        onChange={(option) => choose(field, option)}
      />
    </div>
  );

  return (
    <SectionCard title={t("preferences.interfaceDisplay")} data-testid="interface-settings">
      <div className="flex flex-col gap-5">
        {control(
          "mode",
          "preferences.appearanceMode",
          "preferences.appearanceModeDescription",
          MODE_OPTIONS,
          resolved.mode,
        )}
        {control(
          "font_size",
          "preferences.interfaceDensity",
          "preferences.interfaceDensityDescription",
          DENSITY_OPTIONS,
          resolved.fontSize,
        )}
      </div>
    </SectionCard>
  );
}
