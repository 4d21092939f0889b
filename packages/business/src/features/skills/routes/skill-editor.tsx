import { useParams } from "react-router";
import { SkillEditorPage } from "../components/skill-editor-page";

export const handle = { breadcrumbKey: "common.edit", titleKey: "common.edit" };

export default function SkillEditorRoute() {
  const { skillId = "" } = useParams();
  return <SkillEditorPage key={skillId} skillId={skillId} />;
}
