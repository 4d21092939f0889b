import { describe, expect, it } from "vitest";
import { buildMenu, isMenuItemActive, MENU_GROUPS } from "./menu";

const labels = (advancedEnabled: boolean, developerMode: boolean) =>
  buildMenu({ advancedEnabled, developerMode }, (key) => `<${key}>`).map((group) => [
    group.title,
    group.items.map((item) => item.label),
  ]);

describe("menu building", () => {
  it("shows only unconditioned items to a plain user, titles and labels translated", () => {
    expect(labels(false, false)).toEqual([
      ["<menu.workspace>", ["<menu.dashboard>", "<menu.resources>"]],
      ["<menu.operations>", ["<menu.approvals>", "<menu.connections>", "<menu.userSecrets>"]],
      ["<menu.personalSettings>", ["<menu.userAccount>"]],
    ]);
  });

  it.each([
    [false, false, []],
    [
      true,
      false,
      [
        "desktop-session-list",
        "desktop-triggers",
        "desktop-agent-definitions",
        "desktop-skills",
        "desktop-mcp",
        "desktop-approval-policy",
      ],
    ],
    [false, true, ["desktop-tools"]],
  ])("advanced=%s developer=%s adds %j", (advancedEnabled, developerMode, added) => {
    const shown = buildMenu({ advancedEnabled, developerMode }, (key) => key).flatMap((g) => g.items.map((i) => i.key));
    const base = buildMenu({ advancedEnabled: false, developerMode: false }, (key) => key).flatMap((g) =>
      g.items.map((i) => i.key),
    );
    expect(shown.filter((key) => !base.includes(key))).toEqual(added);
  });

  it("keeps the table order when everything is shown", () => {
    const shown = buildMenu({ advancedEnabled: true, developerMode: true }, (key) => key).flatMap((g) =>
      g.items.map((i) => i.path),
    );
    expect(shown).toEqual(MENU_GROUPS.flatMap((g) => g.items.map((i) => i.path)));
  });
});

describe("active menu item", () => {
  it.each([
    ["/app", "/app", true],
    ["/app/session-list", "/app", false],
    ["/app/secrets", "/app", false],
    ["/app/skills", "/app/skills", true],
    ["/app/skills/abc/edit", "/app/skills", true],
    ["/app/skills-archive", "/app/skills", false],
    ["/app/session-list", "/app/sessions", false],
    ["/app/approval-policy", "/app/approvals", false],
  ])("path %s, item %s: %s", (pathname, itemPath, active) => {
    expect(isMenuItemActive(pathname, itemPath)).toBe(active);
  });

  it("marks exactly one item for a skill editor address", () => {
    const active = MENU_GROUPS.flatMap((g) => g.items).filter((item) =>
      isMenuItemActive("/app/skills/s1/edit", item.path),
    );
    expect(active.map((item) => item.key)).toEqual(["desktop-skills"]);
  });
});
