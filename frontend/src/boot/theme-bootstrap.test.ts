import { afterEach, describe, expect, it } from "vitest";
import { THEME_BOOTSTRAP_SCRIPT } from "./theme-bootstrap";

function runBootstrap(stored: string | null, systemDark: boolean) {
  localStorage.clear();
  if (stored !== null) localStorage.setItem("orvane.console.theme", stored);
  window.matchMedia = ((query: string) =>
    ({
      matches: query === "(prefers-color-scheme: dark)" && systemDark,
    }) as MediaQueryList) as typeof window.matchMedia;
  new Function(THEME_BOOTSTRAP_SCRIPT)();
  const root = document.documentElement;
  return {
    size: root.getAttribute("data-ui-font-size"),
    scheme: root.style.colorScheme,
    dark: root.classList.contains("dark"),
  };
}

afterEach(() => {
  document.documentElement.className = "";
  document.documentElement.removeAttribute("style");
});

describe("theme bootstrap", () => {
  it.each([
    {
      name: "nothing stored, light system",
      stored: null,
      systemDark: false,
      size: "medium",
      scheme: "light dark",
      dark: false,
    },
    {
      name: "nothing stored, dark system",
      stored: null,
      systemDark: true,
      size: "medium",
      scheme: "light dark",
      dark: true,
    },
    {
      name: "each field falls back on its own",
      stored: '{"font_size":"xlarge","mode":"dark"}',
      systemDark: false,
      size: "medium",
      scheme: "dark",
      dark: true,
    },
    {
      name: "light mode on a dark system",
      stored: '{"font_size":"large","mode":"light"}',
      systemDark: true,
      size: "large",
      scheme: "light",
      dark: false,
    },
    {
      name: "text that is not JSON",
      stored: "{oops",
      systemDark: false,
      size: "medium",
      scheme: "light dark",
      dark: false,
    },
    {
      name: "JSON that is not an object",
      stored: '["dark"]',
      systemDark: true,
      size: "medium",
      scheme: "light dark",
      dark: true,
    },
    {
      name: "small font, system mode",
      stored: '{"font_size":"small"}',
      systemDark: false,
      size: "small",
      scheme: "light dark",
      dark: false,
    },
  ])("$name", ({ stored, systemDark, size, scheme, dark }) => {
    expect(runBootstrap(stored, systemDark)).toEqual({ size, scheme, dark });
  });

  it("removes a dark class left from before and never writes storage", () => {
    document.documentElement.classList.add("dark");
    const stored = '{"mode":"light","extra":1}';
    runBootstrap(stored, true);
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect(localStorage.getItem("orvane.console.theme")).toBe(stored);
    expect(localStorage.length).toBe(1);
  });
});
