import { SkillsPage } from "../components/skills-page";

export const handle = { breadcrumbKey: "menu.skills", titleKey: "menu.skills" };

export default function SkillsRoute() {
  return <SkillsPage mode="user" />;
}
