// Agent definitions: the agents page (list, copy a public definition as a personal one, edit, save)
// and the draft form that the work group editor shares.
import type { FeatureManifest } from "../../manifest/feature-manifest";

export { AgentDraftForm, type AgentDraftFormProps } from "./components/agent-draft-form";
export {
  definitionFromDraft,
  displayName,
  draftFromDefinition,
  emptyDraft,
  isPersonal,
  searchText,
  type AgentDraft,
} from "./model/agent-draft";
export {
  agentDefinitionSchema,
  type AgentDefinition,
  type AgentDefinitionId,
  type ModelOption,
} from "./api/agent-records";
export { visibleExpertsQuery, useVisibleExperts } from "./api/list-experts";
export { useModels } from "./api/list-models";

export const agentDefinitionsFeature: FeatureManifest = {
  name: "agent-definitions",
  routes: [
    {
      id: "app.agent-definitions",
      path: "agent-definitions",
      mount: "app",
      load: () => import("./routes/agent-definitions-page"),
    },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
