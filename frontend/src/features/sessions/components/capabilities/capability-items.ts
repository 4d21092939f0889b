// Skills and tools as picker items: id, display title, description, a one-line meta and the icon.
import type { SkillSummary } from "@orvane/business/features/skills";
import type { Tool } from "@orvane/business/features/tools";
import { skillDisplayName, skillVersion } from "@orvane/business/features/skills";
import { toolDisplayName } from "@orvane/business/features/tools";
import type { PickerItem } from "../../model/session-capabilities";

export function skillItem(skill: SkillSummary): PickerItem {
  const version = skillVersion(skill.meta);
  const icon = Array.from(skill.card.icon.trim()).slice(0, 2).join("");
  return {
    id: skill.skill_id,
    title: skillDisplayName(skill) || skill.skill_id,
    description: skill.card.description,
    meta: [skill.skill_id, version > 0 ? `v${version}` : "", skill.status].filter(Boolean).join(" · "),
    ...(icon ? { icon } : {}),
  };
}

export function toolItem(tool: Tool): PickerItem {
  return {
    id: tool.tool_id,
    title: toolDisplayName(tool) || tool.tool_id,
    description: tool.summary,
    meta: [tool.function_name || tool.mcp_tool_name, tool.source, tool.risk_level].filter(Boolean).join(" · "),
  };
}
