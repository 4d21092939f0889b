// The settings view's navigation menu: groups and items with their conditions.
import {
  Bot,
  Boxes,
  Cable,
  Gauge,
  HardDrive,
  KeyRound,
  Link2,
  NotebookText,
  RadioTower,
  Rows3,
  ShieldCheck,
  UserCog,
  type LucideIcon,
} from "lucide-react";

/** advanced: needs the identity's advancedEnabled; developer: needs the me state's orvane_dev_model. */
export type MenuCondition = "advanced" | "developer";

interface MenuItemEntry {
  key: string;
  path: string;
  labelKey: string;
  icon: LucideIcon;
  shown?: MenuCondition;
}

interface MenuGroupEntry {
  key: string;
  titleKey: string;
  items: MenuItemEntry[];
}

export const MENU_GROUPS: readonly MenuGroupEntry[] = [
  {
    key: "desktop-workspace",
    titleKey: "menu.workspace",
    items: [
      { key: "desktop-dashboard", path: "/app", labelKey: "menu.dashboard", icon: Gauge },
      { key: "desktop-resources", path: "/app/resources", labelKey: "menu.resources", icon: HardDrive },
      {
        key: "desktop-session-list",
        path: "/app/session-list",
        labelKey: "menu.sessionList",
        icon: Rows3,
        shown: "advanced",
      },
    ],
  },
  {
    key: "desktop-operations",
    titleKey: "menu.operations",
    items: [
      { key: "desktop-approvals", path: "/app/approvals", labelKey: "menu.approvals", icon: ShieldCheck },
      {
        key: "desktop-triggers",
        path: "/app/triggers",
        labelKey: "menu.userTriggers",
        icon: RadioTower,
        shown: "advanced",
      },
      {
        key: "desktop-agent-definitions",
        path: "/app/agent-definitions",
        labelKey: "menu.userAgentDefinitions",
        icon: Bot,
        shown: "advanced",
      },
      {
        key: "desktop-skills",
        path: "/app/skills",
        labelKey: "menu.userSkills",
        icon: NotebookText,
        shown: "advanced",
      },
      { key: "desktop-tools", path: "/app/tools", labelKey: "menu.tools", icon: Boxes, shown: "developer" },
      { key: "desktop-mcp", path: "/app/mcp", labelKey: "menu.mcp", icon: Link2, shown: "advanced" },
      { key: "desktop-connections", path: "/app/connections", labelKey: "menu.connections", icon: Cable },
      { key: "desktop-secrets", path: "/app/secrets", labelKey: "menu.userSecrets", icon: KeyRound },
    ],
  },
  {
    key: "desktop-personal-settings",
    titleKey: "menu.personalSettings",
    items: [
      {
        key: "desktop-account-management",
        path: "/app/account-management",
        labelKey: "menu.userAccount",
        icon: UserCog,
      },
      {
        key: "desktop-approval-policy",
        path: "/app/approval-policy",
        labelKey: "menu.userApprovalPolicy",
        icon: ShieldCheck,
        shown: "advanced",
      },
    ],
  },
];

export interface MenuVisibility {
  advancedEnabled: boolean;
  developerMode: boolean;
}

export interface MenuItem {
  key: string;
  path: string;
  label: string;
  icon: LucideIcon;
}

export interface MenuGroup {
  key: string;
  title: string;
  items: MenuItem[];
}

function conditionHolds(condition: MenuCondition | undefined, visibility: MenuVisibility): boolean {
  if (condition === "advanced") return visibility.advancedEnabled;
  if (condition === "developer") return visibility.developerMode;
  return true;
}

/** The menu as shown: titles and labels translated, items whose condition fails left out. */
export function buildMenu(visibility: MenuVisibility, t: (key: string) => string): MenuGroup[] {
  return MENU_GROUPS.map((group) => ({
    key: group.key,
    title: t(group.titleKey),
    items: group.items
      .filter((item) => conditionHolds(item.shown, visibility))
      .map((item) => ({ key: item.key, path: item.path, label: t(item.labelKey), icon: item.icon })),
  })).filter((group) => group.items.length > 0);
}

/** `/app` is active only on itself; other items also on their sub-paths. */
export function isMenuItemActive(pathname: string, itemPath: string): boolean {
  if (itemPath === "/app") return pathname === "/app";
  return pathname === itemPath || pathname.startsWith(`${itemPath}/`);
}
