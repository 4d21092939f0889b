import type { ConsoleDictionary } from "../../../i18n/instance";

// English texts of the interaction preferences. Keep the key set identical to zh-CN.ts.
const enUS = {
  preferences: {
    defaultInteraction: "Default interaction",
    readDescription: "Reading preferences.",
    requestFailed: "Preference request failed",
    responseDetail: "Reply detail",
    responseLanguage: "Reply language",
    uninitializedDescription:
      "No preferences are stored for this account yet. Read them again, or save to create them.",
    updated: "Preferences saved",
    workflowDirect: "Direct execution",
    workflowPlan: "Plan first",
    workflowStyle: "Workflow style",
  },
} satisfies ConsoleDictionary;

export default enUS;
