import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuthEvent, AuthListener } from "../auth/auth-service";
import { ConsoleLocaleProvider, useConsoleLocale, type ConsoleLocaleDeps } from "./console-locale-provider";
import { CONSOLE_LOCALE_STORAGE_KEY, CONSOLE_USER_LANGUAGE_CHANGE_EVENT } from "./locale";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The whole record travels back on save; the provider changes only the mode.
type UserPreference = {
  response_language_mode: "zh" | "en";
  reply_detail: string;
  workflow_style: string;
  stable_rules: string[];
};

const preference = (mode: "zh" | "en"): UserPreference => ({
  response_language_mode: mode,
  reply_detail: "normal",
  workflow_style: "direct",
  stable_rules: ["keep"],
});

function fakeDeps(signedIn: boolean, serverMode: "zh" | "en" | Error) {
  const listeners: AuthListener[] = [];
  const state = { signedIn };
  const deps: ConsoleLocaleDeps<UserPreference> = {
    auth: {
      hasSession: () => state.signedIn,
      subscribe: (listener) => {
        listeners.push(listener);
        return () => listeners.splice(listeners.indexOf(listener), 1);
      },
    },
    readPreference: vi.fn(async () => {
      if (serverMode instanceof Error) throw serverMode;
      return preference(serverMode);
    }),
    savePreference: vi.fn(async (p: UserPreference) => p),
  };
  const emit = (type: AuthEvent["type"]) => {
    state.signedIn = type === "signed-in";
    for (const listener of [...listeners]) listener({ type, principalID: "u1" });
  };
  return { deps, emit };
}

function Probe() {
  const { locale, t, setLocale } = useConsoleLocale();
  return (
    <button type="button" data-locale={locale} onClick={() => setLocale(locale === "zh-CN" ? "en-US" : "zh-CN")}>
      {t("login.loginEnter")}
    </button>
  );
}

let container: HTMLDivElement;
let root: Root;

async function render(deps: ConsoleLocaleDeps) {
  await act(async () => {
    root.render(
      <ConsoleLocaleProvider deps={deps}>
        <Probe />
      </ConsoleLocaleProvider>,
    );
  });
  await settle();
}

async function settle() {
  for (let i = 0; i < 20; i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 10)));
}

const shown = () => container.querySelector("button");

beforeEach(() => {
  localStorage.clear();
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("ConsoleLocaleProvider", () => {
  it("starts in zh-CN and removes a stored value that is not a locale", async () => {
    localStorage.setItem(CONSOLE_LOCALE_STORAGE_KEY, "en");
    await render(fakeDeps(false, "zh").deps);
    expect(shown()?.dataset.locale).toBe("zh-CN");
    expect(shown()?.textContent).toBe("登录并进入");
    expect(document.documentElement.lang).toBe("zh-CN");
    expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBeNull();
  });

  it("switches language while signed out and keeps it in the store", async () => {
    await render(fakeDeps(false, "zh").deps);
    await act(async () => shown()?.click());
    await settle();
    expect(shown()?.textContent).toBe("Login and enter");
    expect(document.documentElement.lang).toBe("en-US");
    expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBe("en-US");
  });

  it("at sign-in writes the language in use to the server and keeps it", async () => {
    localStorage.setItem(CONSOLE_LOCALE_STORAGE_KEY, "en-US");
    const { deps, emit } = fakeDeps(false, "zh");
    const announced = vi.fn();
    window.addEventListener(CONSOLE_USER_LANGUAGE_CHANGE_EVENT, announced);
    await render(deps);
    await act(async () => emit("signed-in"));
    await settle();
    window.removeEventListener(CONSOLE_USER_LANGUAGE_CHANGE_EVENT, announced);
    expect(deps.savePreference).toHaveBeenCalledWith({ ...preference("zh"), response_language_mode: "en" });
    expect(announced).toHaveBeenCalledTimes(1);
    expect(shown()?.dataset.locale).toBe("en-US");
    expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBeNull();

    await act(async () => emit("signed-out"));
    expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBe("en-US");
  });

  it.each([
    { name: "no language was ever chosen here", choose: false, saved: false, shows: "en-US" },
    { name: "the language was chosen on the login page", choose: true, saved: true, shows: "en-US" },
  ])("at sign-in when $name: the server's language is written only for a choice", async ({ choose, saved, shows }) => {
    const { deps, emit } = fakeDeps(false, choose ? "zh" : "en");
    await render(deps);
    if (choose) {
      await act(async () => shown()?.click());
      await settle();
    }
    await act(async () => emit("signed-in"));
    await settle();
    if (saved) expect(deps.savePreference).toHaveBeenCalledWith({ ...preference("zh"), response_language_mode: "en" });
    else expect(deps.savePreference).not.toHaveBeenCalled();
    expect(shown()?.dataset.locale).toBe(shows);
  });

  it("what a sign-out left in the store is not written to the server at the next sign-in", async () => {
    const { deps, emit } = fakeDeps(false, "en");
    await render(deps);
    await act(async () => emit("signed-in"));
    await settle();
    await act(async () => emit("signed-out"));
    expect(localStorage.getItem(CONSOLE_LOCALE_STORAGE_KEY)).toBe("en-US");
    (deps.readPreference as ReturnType<typeof vi.fn>).mockResolvedValue(preference("zh"));
    await act(async () => emit("signed-in"));
    await settle();
    expect(deps.savePreference).not.toHaveBeenCalled();
    expect(shown()?.dataset.locale).toBe("zh-CN");
  });

  it("follows the server's language at start while signed in", async () => {
    localStorage.setItem(CONSOLE_LOCALE_STORAGE_KEY, "zh-CN");
    const { deps } = fakeDeps(true, "en");
    await render(deps);
    expect(shown()?.dataset.locale).toBe("en-US");
    expect(deps.savePreference).not.toHaveBeenCalled();
  });

  it("still renders in the previous language when the server cannot be read", async () => {
    localStorage.setItem(CONSOLE_LOCALE_STORAGE_KEY, "en-US");
    await render(fakeDeps(true, new Error("unreachable")).deps);
    expect(shown()?.dataset.locale).toBe("en-US");
    expect(shown()?.textContent).toBe("Login and enter");
  });

  it("fails outside the provider", () => {
    const spy = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => act(() => root.render(<Probe />))).toThrow("ConsoleLocaleProvider is missing");
    spy.mockRestore();
  });
});
