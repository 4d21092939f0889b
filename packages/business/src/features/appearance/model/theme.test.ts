import { beforeEach, describe, expect, it } from "vitest";
import {
  readThemeOverride,
  resolveTheme,
  writeThemeOverride,
  THEME_CHANGE_EVENT,
  THEME_OVERRIDE_STORAGE_KEY,
} from "./theme";

beforeEach(() => localStorage.clear());

describe("theme override", () => {
  it.each([
    { name: "nothing stored", stored: null, read: { font_size: "", mode: "" }, after: null },
    {
      name: "valid record",
      stored: '{"font_size":"large","mode":"dark"}',
      read: { font_size: "large", mode: "dark" },
      after: '{"font_size":"large","mode":"dark"}',
    },
    {
      name: "one field only",
      stored: '{"mode":"light"}',
      read: { font_size: "", mode: "light" },
      after: '{"mode":"light"}',
    },
    {
      name: "old black mode",
      stored: '{"mode":"black","font_size":"small"}',
      read: { font_size: "small", mode: "" },
      after: '{"font_size":"small","mode":""}',
    },
    {
      name: "old xlarge font with dark",
      stored: '{"font_size":"xlarge","mode":"dark"}',
      read: { font_size: "", mode: "dark" },
      after: '{"font_size":"","mode":"dark"}',
    },
    {
      name: "colour preset dropped",
      stored: '{"mode":"dark","color_preset":"ocean"}',
      read: { font_size: "", mode: "dark" },
      after: '{"font_size":"","mode":"dark"}',
    },
    {
      name: "extra keys are ignored",
      stored: '{"mode":"dark","note":1}',
      read: { font_size: "", mode: "dark" },
      after: '{"mode":"dark","note":1}',
    },
    {
      name: "unknown value, no legacy mark",
      stored: '{"mode":"sepia"}',
      read: { font_size: "", mode: "" },
      after: null,
    },
    { name: "not JSON", stored: "{oops", read: { font_size: "", mode: "" }, after: null },
    {
      name: "old values only",
      stored: '{"mode":"black","font_size":"xlarge"}',
      read: { font_size: "", mode: "" },
      after: null,
    },
  ])("reads $name", ({ stored, read, after }) => {
    if (stored !== null) localStorage.setItem(THEME_OVERRIDE_STORAGE_KEY, stored);
    expect(readThemeOverride()).toEqual(read);
    expect(localStorage.getItem(THEME_OVERRIDE_STORAGE_KEY)).toBe(after);
  });

  it("resolves empty fields to the defaults", () => {
    expect(resolveTheme({ font_size: "", mode: "dark" })).toEqual({ fontSize: "medium", mode: "dark" });
  });

  it("writing announces the change; an all-empty override removes the entry", () => {
    let events = 0;
    const count = () => (events += 1);
    window.addEventListener(THEME_CHANGE_EVENT, count);
    writeThemeOverride({ font_size: "small", mode: "" });
    expect(localStorage.getItem(THEME_OVERRIDE_STORAGE_KEY)).toBe('{"font_size":"small","mode":""}');
    writeThemeOverride({ font_size: "", mode: "" });
    expect(localStorage.getItem(THEME_OVERRIDE_STORAGE_KEY)).toBeNull();
    expect(() => writeThemeOverride({ font_size: "huge" as never, mode: "" })).toThrow();
    window.removeEventListener(THEME_CHANGE_EVENT, count);
    expect(events).toBe(2);
  });
});
