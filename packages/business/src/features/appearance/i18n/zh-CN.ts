import type { ConsoleDictionary } from "../../../i18n/instance";

// 界面设置的中文文本。键集合与 en-US.ts 保持一致。
const zhCN = {
  preferences: {
    appearanceMode: "外观",
    appearanceModeDescription: "跟随系统，或固定使用浅色或深色界面。",
    densityComfortable: "宽松",
    densityCompact: "紧凑",
    densityStandard: "标准",
    interfaceDensity: "界面密度",
    interfaceDensityDescription: "同时调整字号、行高、间距和表格行高。",
    interfaceDisplay: "界面设置",
    modeDark: "深色",
    modeLight: "浅色",
    modeSystem: "跟随系统",
  },
} satisfies ConsoleDictionary;

export default zhCN;
