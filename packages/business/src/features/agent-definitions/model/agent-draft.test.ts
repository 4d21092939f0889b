import { describe, expect, it } from "vitest";
import { agentDefinitionSchema, type AgentDefinition } from "../api/agent-records";
import {
  canSave,
  definitionFromDraft,
  displayName,
  editTarget,
  emptyDraft,
  parsePolicyText,
  policyText,
  saveBody,
  searchText,
} from "./agent-draft";

const def = (fields: Record<string, unknown>): AgentDefinition => agentDefinitionSchema.parse(fields);
const pub = def({
  id: "pub-1",
  current_role: { role_name: "Researcher", role_brief: "Find sources" },
  selected_skill_ids: ["web"],
  llm_policy: { temperature: 0.2 },
});
const mine = def({ id: "mine-1", visibility: "private", owner_user_id: "u1", current_role: { role_name: "Mine" } });
const copyOfPub = def({
  id: "copy-1",
  owner_user_id: "u1",
  visibility: "",
  source_agent_definition_id: "pub-1",
  current_role: { role_name: "Researcher (mine)" },
});

describe("agent definitions", () => {
  it("fills absent fields with defaults and reads personal, name and search text", () => {
    const bare = def({});
    expect(bare.visibility).toBe("public");
    expect(bare.current_role.role_name).toBe("");
    expect(bare.llm_policy).toEqual({});
    expect(displayName(bare)).toBeNull();
    expect(displayName(def({ id: "x" }))).toBe("x");
    expect(displayName(pub)).toBe("Researcher");
    expect(
      searchText(
        def({
          id: "A",
          current_role: { role_name: "R", role_brief: "B" },
          selected_tool_set_ids: ["S"],
          selected_skill_ids: ["K"],
          selected_tool_ids: ["T"],
        }),
      ),
    ).toBe("a\nr\nb\ns\nk\nt");
  });

  it.each([
    ["a personal definition is edited itself", mine, [pub, mine], "mine-1", "mine-1", ""],
    ["a public one with a personal copy opens the copy", pub, [pub, copyOfPub], "copy-1", "copy-1", "pub-1"],
    ["a public one without a copy opens a new copy", pub, [pub, mine], null, "", "pub-1"],
  ] as const)("%s", (_name, row, all, editingId, draftId, source) => {
    const target = editTarget(row, all);
    expect(target.editing?.id ?? null).toBe(editingId);
    expect(target.draft.id).toBe(draftId);
    expect(target.draft.sourceAgentDefinitionId).toBe(source);
  });

  it("saves a copy with an empty id and the public id as its source, and an edit under the edited id", () => {
    const copy = editTarget(pub, [pub]);
    expect(saveBody(copy.draft, copy.editing)).toEqual({
      id: "",
      current_role: { role_brief: "Find sources", role_name: "Researcher" },
      llm_policy: { temperature: 0.2 },
      model_name: "",
      source_agent_definition_id: "pub-1",
      selected_tool_set_ids: [],
      selected_skill_ids: ["web"],
      selected_tool_ids: [],
    });
    expect(saveBody({ ...emptyDraft(), roleName: "n" }, mine).id).toBe("mine-1");
  });

  it.each([
    ["", false],
    ["   ", false],
    ["<b>x</b>", true],
  ])("save with the name %j is allowed: %s", (roleName, allowed) => {
    expect(canSave({ ...emptyDraft(), roleName }, false)).toBe(allowed);
    expect(canSave({ ...emptyDraft(), roleName }, true)).toBe(false);
  });

  it("turns a draft back into a temporary definition only when its id is blank", () => {
    expect(definitionFromDraft({ ...emptyDraft(), id: "  " }).is_temp).toBe(true);
    const back = definitionFromDraft({ ...emptyDraft(), id: "d1", roleName: "R" });
    expect(back).toMatchObject({
      is_temp: false,
      visibility: "private",
      definition_key: "",
      current_role: { role_name: "R", version: 0, hash: "" },
    });
  });
});

describe("provider policy text", () => {
  it.each([
    ["blank text", "  \n", { ok: true, policy: {} }],
    ["an object", '{"temperature": 0.5}', { ok: true, policy: { temperature: 0.5 } }],
    ["an array", "[1, 2]", { ok: false, errorKey: "common.jsonObjectRequired", message: "" }],
    ["null", "null", { ok: false, errorKey: "common.jsonObjectRequired", message: "" }],
    ["a number", "3", { ok: false, errorKey: "common.jsonObjectRequired", message: "" }],
    ["a string", '"x"', { ok: false, errorKey: "common.jsonObjectRequired", message: "" }],
  ])("reads %s", (_name, text, result) => {
    expect(parsePolicyText(text)).toEqual(result);
  });

  it("gives the parser's message for unparsable text", () => {
    const result = parsePolicyText("{temperature:");
    expect(result.ok).toBe(false);
    if (!result.ok) {
      expect(result.errorKey).toBe("common.jsonParseFailed");
      expect(result.message).not.toBe("");
    }
  });

  it("shows the empty policy as empty text and others as two-space JSON", () => {
    expect(policyText({})).toBe("");
    expect(policyText({ a: 1 })).toBe('{\n  "a": 1\n}');
  });
});
