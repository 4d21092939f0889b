import type { ConsoleDictionary } from "../../../i18n/instance";

// 交互偏好的中文文本。键集合与 en-US.ts 保持一致。
const zhCN = {
  preferences: {
    defaultInteraction: "默认交互",
    readDescription: "正在读取偏好设置。",
    requestFailed: "偏好设置请求失败",
    responseDetail: "回复详细程度",
    responseLanguage: "回复语言",
    uninitializedDescription: "此账号尚未保存偏好设置。可重新读取，或直接保存以创建。",
    updated: "偏好设置已保存",
    workflowDirect: "直接执行",
    workflowPlan: "先规划",
    workflowStyle: "工作方式",
  },
} satisfies ConsoleDictionary;

export default zhCN;
