import { describe, expect, it } from "vitest";
import {
  MAX_AGENT_PROMPT,
  clampPrompt,
  filterPickerItems,
  promptOf,
  readPolicy,
  toggleChoice,
  withPrompt,
} from "./session-capabilities";

describe("agent prompt", () => {
  it("keeps the first 16384 of 20000 pasted characters, and never half a pair", () => {
    expect(clampPrompt("x".repeat(20_000))).toHaveLength(MAX_AGENT_PROMPT);
    const emoji = "😀".repeat(MAX_AGENT_PROMPT + 5);
    expect(Array.from(clampPrompt(emoji))).toHaveLength(MAX_AGENT_PROMPT);
  });
  it("an existing brief over the limit is cut when loaded", () => {
    expect(promptOf({ current_role: { role_brief: "y".repeat(17_000) } })).toHaveLength(MAX_AGENT_PROMPT);
  });

  const existing = { id: "d1", current_role: { role_name: "Reviewer", role_brief: "old" } };
  it.each([
    {
      name: "typing without a definition makes a temporary one",
      loaded: null,
      text: "Be brief.",
      temp: true,
      brief: "Be brief.",
    },
    { name: "clearing it again removes it", loaded: null, text: "", temp: null, brief: null },
    { name: "an existing definition takes the brief", loaded: existing, text: "new", temp: undefined, brief: "new" },
    {
      name: "an existing definition cleared keeps the definition",
      loaded: existing,
      text: "",
      temp: undefined,
      brief: "",
    },
  ])("$name", ({ loaded, text, temp, brief }) => {
    const result = withPrompt(loaded, null, text);
    if (brief === null) return expect(result).toBeNull();
    expect((result?.current_role as { role_brief: string }).role_brief).toBe(brief);
    expect(result?.is_temp).toBe(temp);
    if (temp) expect(result?.current_role).toMatchObject({ source: "user_defined", state: "draft", version: 1 });
    if (loaded) expect(result?.id).toBe("d1");
  });
});

describe("provider policy", () => {
  it.each([
    { text: "", want: { ok: true, value: {} } },
    { text: "   ", want: { ok: true, value: {} } },
    { text: '{"temperature": 0.2}', want: { ok: true, value: { temperature: 0.2 } } },
    { text: "[]", want: { ok: false, error: "sessions.capability.policyObjectRequired" } },
    { text: "null", want: { ok: false, error: "sessions.capability.policyObjectRequired" } },
    { text: "3", want: { ok: false, error: "sessions.capability.policyObjectRequired" } },
    { text: "{temperature: 1}", want: { ok: false, error: "sessions.capability.policyJsonInvalid" } },
  ])("$text", ({ text, want }) => {
    expect(readPolicy(text)).toEqual(want);
  });
});

describe("item picker", () => {
  const items = [
    { id: "s1", title: "PDF reader", description: "Reads PDF files", meta: "v3 · published" },
    { id: "s2", title: "Translator", description: "Turns text into another language", meta: "v1 · draft" },
  ];
  it.each([
    { search: "", want: ["s1", "s2"] },
    { search: "  PDF ", want: ["s1"] },
    { search: "draft", want: ["s2"] },
    { search: "nothing", want: [] },
  ])("search $search", ({ search, want }) => {
    expect(filterPickerItems(items, search).map((i) => i.id)).toEqual(want);
  });
  it.each([
    { chosen: ["a"], id: "b", multiple: true, want: ["a", "b"] },
    { chosen: ["a", "b"], id: "a", multiple: true, want: ["b"] },
    { chosen: ["a"], id: "b", multiple: false, want: ["b"] },
    { chosen: ["a"], id: "a", multiple: false, want: [] },
  ])("$chosen + $id (multiple $multiple)", ({ chosen, id, multiple, want }) => {
    expect(toggleChoice(chosen, id, multiple)).toEqual(want);
  });
});
