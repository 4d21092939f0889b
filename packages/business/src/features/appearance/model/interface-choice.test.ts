// @vitest-environment node
import { describe, expect, it } from "vitest";
import { chooseInterfaceOption } from "./interface-choice";
import type { ThemeOverride } from "./theme";

describe("interface settings choice", () => {
  it.each<[ThemeOverride, "mode" | "font_size", string, ThemeOverride | null]>([
    [{ mode: "", font_size: "" }, "mode", "dark", { mode: "dark", font_size: "" }],
    [{ mode: "dark", font_size: "large" }, "mode", "system", { mode: "", font_size: "large" }],
    [{ mode: "dark", font_size: "large" }, "font_size", "medium", { mode: "dark", font_size: "" }],
    [{ mode: "", font_size: "" }, "font_size", "small", { mode: "", font_size: "small" }],
    // the chosen option again changes nothing, also when it is the built-in default
    [{ mode: "dark", font_size: "" }, "mode", "dark", null],
    [{ mode: "", font_size: "" }, "mode", "system", null],
    [{ mode: "", font_size: "" }, "font_size", "medium", null],
  ])("%j, %s = %s", (override, field, option, expected) => {
    expect(chooseInterfaceOption(override, field, option as never)).toEqual(expected);
  });
});
