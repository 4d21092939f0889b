import type { ConsoleDictionary } from "../../../i18n/instance";

// English texts of the interface settings. Keep the key set identical to zh-CN.ts.
const enUS = {
  preferences: {
    appearanceMode: "Appearance",
    appearanceModeDescription: "Follow the system or use a fixed light or dark interface.",
    densityComfortable: "Comfortable",
    densityCompact: "Compact",
    densityStandard: "Standard",
    interfaceDensity: "Interface density",
    interfaceDensityDescription: "Adjusts type, line height, spacing, and table row height together.",
    interfaceDisplay: "Interface settings",
    modeDark: "Dark",
    modeLight: "Light",
    modeSystem: "System",
  },
} satisfies ConsoleDictionary;

export default enUS;
