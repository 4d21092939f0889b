import { describe, expect, it } from "vitest";
import type { SkillId } from "../api/skill-records";
import { creationReducer, formatFileSize, initialCreation, sessionAddress, skillURLProblem } from "./creation";
import {
  orderSkills,
  skillActions,
  skillDisplayName,
  skillSearchText,
  skillStatusLabel,
  skillVersion,
  summaryStatusLabel,
} from "./skill-model";

const skill = (
  over: Partial<{
    owner_user_id: string;
    source_path: string;
    allowed_actions: string[];
    status: string;
    id: string;
  }> = {},
) => ({
  owner_user_id: over.owner_user_id ?? "",
  source_path: over.source_path ?? "",
  allowed_actions: over.allowed_actions ?? [],
  status: over.status ?? "",
  id: over.id ?? "",
});

describe("skill rules", () => {
  it.each<[unknown, number]>([
    [7, 7],
    ["7", 7],
    [" 12 ", 12],
    ["7a", 0],
    [-3, 0],
    [1.5, 0],
    ["1.5", 0],
    [null, 0],
    [undefined, 0],
  ])("version of %j is %i", (version, expected) => {
    expect(skillVersion({ version })).toBe(expected);
  });

  it("names by card name, else by id; searches name, id and description", () => {
    expect(
      skillDisplayName({ skill_id: "sk-1" as SkillId, card: { name: "  ", description: "", icon: "", language: "" } }),
    ).toBe("sk-1");
    expect(
      skillDisplayName({
        skill_id: "sk-1" as SkillId,
        card: { name: " Notes ", description: "", icon: "", language: "" },
      }),
    ).toBe("Notes");
    expect(
      skillSearchText({
        skill_id: "Sk-1" as SkillId,
        card: { name: " Notes ", description: " ", icon: "", language: "" },
      }),
    ).toBe("notes\nsk-1");
  });

  it("puts own skills first and keeps the server order in each group", () => {
    const list = [
      skill({ id: "pub1" }),
      skill({ id: "own-owner", owner_user_id: "u1" }),
      skill({ id: "pub2" }),
      skill({ id: "own-path", source_path: "skills/x" }),
      skill({ id: "own-edit", allowed_actions: ["edit"] }),
      skill({ id: "pub3", allowed_actions: ["export"] }),
    ];
    expect(orderSkills(list).map((s) => s.id)).toEqual(["own-owner", "own-path", "own-edit", "pub1", "pub2", "pub3"]);
  });

  it.each([
    ["draft", "workGroups.versionDraft", "warning"],
    [" Published ", "common.active", "success"],
    ["active", "common.active", "success"],
    ["", "common.available", "success"],
    ["available", "common.available", "success"],
    ["archived", null, "neutral"],
  ])("status %j reads %s", (status, key, tone) => {
    expect(skillStatusLabel(status)).toMatchObject({ key, tone });
  });

  it.each([
    ["stale", "adminSkills.summaryRefreshing", "warning"],
    ["unavailable", "adminSkills.summaryPending", "warning"],
    ["available", "adminSkills.summaryReady", "success"],
    ["whatever", "adminSkills.summaryReady", "success"],
  ])("summary status %j reads %s", (status, key, tone) => {
    expect(summaryStatusLabel(status)).toMatchObject({ key, tone });
  });

  it.each<[string, ReturnType<typeof skill>, string[]]>([
    ["public, export only", skill({ allowed_actions: ["export"] }), ["details", "export"]],
    [
      "own draft",
      skill({ owner_user_id: "u", status: "draft", allowed_actions: ["edit", "export", "delete"] }),
      ["details", "edit", "export", "publish", "delete"],
    ],
    [
      "own published",
      skill({ owner_user_id: "u", status: "published", allowed_actions: ["edit", "export", "delete"] }),
      ["details", "edit", "export", "submit", "delete"],
    ],
    [
      "editable without owner cannot submit",
      skill({ status: "published", allowed_actions: ["edit"] }),
      ["details", "edit"],
    ],
    ["nothing allowed", skill(), ["details"]],
  ])("actions: %s", (_name, record, actions) => {
    expect(skillActions(record)).toEqual(actions);
  });
});

describe("creation dialog rules", () => {
  it.each<[string, ReturnType<typeof skillURLProblem>]>([
    ["", "empty"],
    ["   ", "empty"],
    ["https://example.com/a/SKILL.MD", null],
    ["https://github.com/o/r/blob/main/skills/x/SKILL.md", null],
    ["  https://example.com/skill.md  ", null],
    ["https://example.com/a/skill.md.txt", "unavailable"],
    ["http://example.com/a/skill.md", "unavailable"],
    ["javascript:alert(1)//skill.md", "unavailable"],
    ["not a url/skill.md", "unavailable"],
  ])("link %j: %s", (url, problem) => {
    expect(skillURLProblem(url)).toBe(problem);
  });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KiB"],
    [1536, "1.5 KiB"],
    [1024 * 1024, "1.0 MiB"],
    [5 * 1024 * 1024 + 200_000, "5.2 MiB"],
  ])("size %i is %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it("resets a method's steps and result on edits; a method change resets everything", () => {
    const done = creationReducer(initialCreation("target_description"), {
      type: "update",
      patch: {
        goal: "g",
        result: { created_session_id: "s1", main_session_id: "" },
        steps: initialCreation().steps.map((s) => ({ ...s, status: "done" as const })),
      },
    });
    const edited = creationReducer(done, { type: "goalChanged", goal: "g2" });
    expect(edited.result).toBeNull();
    expect(edited.steps.every((s) => s.status === "pending")).toBe(true);
    expect(edited.method).toBe("target_description");
    expect(creationReducer(edited, { type: "methodChosen", method: "network_download" })).toEqual(
      initialCreation("network_download"),
    );
  });

  it("addresses the created session", () => {
    expect(sessionAddress("a b")).toBe("/app/sessions?sessionId=a%20b");
    expect(sessionAddress("")).toBe("/app/sessions");
  });
});
