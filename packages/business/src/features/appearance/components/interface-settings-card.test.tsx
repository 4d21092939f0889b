import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "../../../i18n/console-locale-provider";
import { THEME_OVERRIDE_STORAGE_KEY } from "../model/theme";
import { InterfaceSettingsCard } from "./interface-settings-card";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const signedOut = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
} as unknown as ConsoleLocaleDeps;
let container: HTMLDivElement;
let root: Root;

// The two groups in order: appearance (system, light, dark), density (small, medium, large).
const pressed = () =>
  [...container.querySelectorAll("[data-slot=segmented-control]")].map((group) =>
    [...group.querySelectorAll("button")].findIndex((button) => button.getAttribute("aria-pressed") === "true"),
  );
const press = (group: number, option: number) =>
  act(() =>
    container.querySelectorAll("[data-slot=segmented-control]")[group].querySelectorAll("button")[option].click(),
  );

beforeEach(async () => {
  localStorage.clear();
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root.render(
      <ConsoleLocaleProvider deps={signedOut}>
        <InterfaceSettingsCard />
      </ConsoleLocaleProvider>,
    ),
  );
  for (let i = 0; i < 5; i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 5)));
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("interface settings card", () => {
  it("stores each choice at once and removes the entry for the defaults", () => {
    expect(pressed()).toEqual([0, 1]);
    press(0, 2);
    press(1, 0);
    expect(JSON.parse(localStorage.getItem(THEME_OVERRIDE_STORAGE_KEY)!)).toEqual({ mode: "dark", font_size: "small" });
    expect(pressed()).toEqual([2, 0]);
    press(0, 0);
    press(1, 1);
    expect(localStorage.getItem(THEME_OVERRIDE_STORAGE_KEY)).toBeNull();
  });

  it("follows a change made in another window", () => {
    act(() => {
      localStorage.setItem(THEME_OVERRIDE_STORAGE_KEY, JSON.stringify({ mode: "light", font_size: "large" }));
      window.dispatchEvent(new StorageEvent("storage", { key: THEME_OVERRIDE_STORAGE_KEY }));
    });
    expect(pressed()).toEqual([1, 2]);
  });
});
