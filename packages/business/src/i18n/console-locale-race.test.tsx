import { act } from "react";
import { createRoot } from "react-dom/client";
import { expect, it, vi } from "vitest";
import { ConsoleLocaleProvider, useConsoleLocale, type ConsoleLocaleDeps } from "./console-locale-provider";
import { CONSOLE_LOCALE_STORAGE_KEY } from "./locale";

// The English dictionary arrives only when the test lets it.
const gate = vi.hoisted(() => {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open: () => open(), opened };
});
vi.mock("./dictionaries/en-US", async () => {
  await gate.opened;
  return { default: { login: { loginEnter: "Login and enter" } } };
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

let setLocale: (locale: string) => void = () => undefined;
function Probe() {
  const value = useConsoleLocale();
  setLocale = value.setLocale;
  return <span data-locale={value.locale}>{value.t("login.loginEnter")}</span>;
}

const settle = async () => {
  for (let i = 0; i < 20; i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 5)));
};

it("two quick switches end in the last language even when the first dictionary arrives last", async () => {
  const container = document.createElement("div");
  const root = createRoot(container);
  await act(async () =>
    root.render(
      <ConsoleLocaleProvider deps={signedOut}>
        <Probe />
      </ConsoleLocaleProvider>,
    ),
  );
  await settle();
  expect(container.textContent).toBe("登录并进入");

  act(() => setLocale("en-US"));
  expect(container.textContent, "nothing is shown while the English dictionary is missing").toBe("");
  act(() => setLocale("zh-CN"));
  await settle();
  await act(async () => gate.open());
  await settle();

  expect(container.querySelector("span")?.dataset.locale).toBe("zh-CN");
  expect(container.textContent).toBe("登录并进入");
  expect(document.documentElement.lang).toBe("zh-CN");
  expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBe("zh-CN");
  act(() => root.unmount());
});
