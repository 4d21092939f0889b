// Skills: the skills page (list, detail drawer, life-cycle dialogs, administrator mode with the
// submission review), the creation dialog (zip, link, goal) and the file editor of edit drafts.
import type { FeatureManifest } from "../../manifest/feature-manifest";
import { unsavedTexts } from "./model/unsaved-texts";

export { skillListQuery, useSkillList } from "./api/list-skills";
export { skillDetailQuery, useSkillDetail } from "./api/get-skill";
export type { SkillDetail, SkillId, SkillSummary } from "./api/skill-records";
export { skillDisplayName, skillVersion } from "./model/skill-model";

export const skillsFeature: FeatureManifest = {
  name: "skills",
  routes: [
    { id: "app.skills", path: "skills", mount: "app", load: () => import("./routes/skills-page") },
    { id: "app.skills.edit", path: "skills/:skillId/edit", mount: "app", load: () => import("./routes/skill-editor") },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
  onSignOut: [() => unsavedTexts.clear()],
};
