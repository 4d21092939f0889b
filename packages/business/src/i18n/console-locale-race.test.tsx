import { act, useState } from "react";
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
  return (
    <>
      <span data-locale={value.locale}>{value.t("login.loginEnter")}</span>
      <TypedField />
    </>
  );
}

// Holds what the user typed in component state: lost if the page is unmounted.
function TypedField() {
  const [text, setText] = useState("");
  return <input aria-label="typed" value={text} onChange={(event) => setText(event.target.value)} />;
}

const typed = (container: HTMLElement) => container.querySelector("input");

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

  const field = typed(container)!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(field, "half a message");
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
  act(() => setLocale("en-US"));
  expect(container.textContent, "the page stays in its language while the English dictionary is missing").toBe(
    "登录并进入",
  );
  expect(typed(container), "the page is not unmounted").toBe(field);
  act(() => setLocale("zh-CN"));
  await settle();
  await act(async () => gate.open());
  await settle();

  expect(container.querySelector("span")?.dataset.locale).toBe("zh-CN");
  expect(typed(container)?.value).toBe("half a message");
  expect(container.textContent).toBe("登录并进入");
  expect(document.documentElement.lang).toBe("zh-CN");
  expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBe("zh-CN");
  act(() => root.unmount());
});
