import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render, waitFor } from "@testing-library/react";
import { ThemeProvider } from "next-themes";
import { writeThemeOverride } from "@orvane/business/features/appearance";
import { AppliedTheme, seedThemeProvider } from "./applied-theme";

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.className = "";
});

describe("applied theme", () => {
  it("starts from the stored appearance and follows later writes", async () => {
    localStorage.setItem("orvane.console.theme", '{"mode":"dark","font_size":"small"}');
    localStorage.setItem("theme", "light");
    seedThemeProvider();
    render(
      <ThemeProvider attribute="class" defaultTheme="system" enableSystem>
        <AppliedTheme />
      </ThemeProvider>,
    );
    const root = document.documentElement;
    await waitFor(() => expect(root.classList.contains("dark")).toBe(true));
    expect(root.getAttribute("data-ui-font-size")).toBe("small");

    act(() => void writeThemeOverride({ font_size: "large", mode: "light" }));
    await waitFor(() => expect(root.classList.contains("dark")).toBe(false));
    expect(root.getAttribute("data-ui-font-size")).toBe("large");
    expect(root.style.colorScheme).toBe("light");
  });
});
