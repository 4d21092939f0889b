import { describe, expect, it } from "vitest";
import { isToolAvailable, prettyJson, toolDisplayName, toolSearchText, toolSourceLabel } from "./tool-model";

const tool = {
  tool_id: "t1",
  name: " Search ",
  summary: " Finds  ",
  source: "builtin",
  source_scope: "",
  ready: true,
  summary_status: "available",
  overrides_global: false,
};

describe("tool model", () => {
  it("names, searches and judges availability", () => {
    expect(toolDisplayName(tool)).toBe("Search");
    expect(toolDisplayName({ name: "  ", tool_id: " t9 " })).toBe("t9");
    expect(toolDisplayName({ name: "", tool_id: "" })).toBe("");
    expect(toolSearchText({ ...tool, summary: "  " })).toBe("search\nt1\nbuiltin");
    expect(isToolAvailable({ ready: true, summary_status: "stale" })).toBe(false);
    expect(isToolAvailable({ ready: false, summary_status: "available" })).toBe(false);
  });

  it.each([
    ["global_mcp", "", false, "adminTools.globalMcp"],
    ["personal_mcp", "user", true, "adminTools.personalMcpOverride"],
    ["personal_mcp", "user", false, "adminTools.personalMcp"],
    ["builtin", "", false, "common.builtIn"],
    ["external", "user", false, "adminTools.external"],
    ["plugin", "user", false, "adminTools.personalTool"],
    ["unknown", "", false, "adminTools.tool"],
  ] as const)("labels source %s (scope %s, override %s)", (source, source_scope, overrides_global, key) => {
    expect(toolSourceLabel({ source, source_scope, overrides_global })).toBe(key);
  });

  it.each([
    ['{"a":[1]}', '{\n  "a": [\n    1\n  ]\n}'],
    ["{not json", "{not json"],
    ["  ", "{}"],
  ])("pretty-prints %j", (text, shown) => {
    expect(prettyJson(text)).toBe(shown);
  });
});
