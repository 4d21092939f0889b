import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "../../../i18n/console-locale-provider";
import type { UserPreference } from "../api/user-preference";

const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));
vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const { DefaultInteractionCard } = await import("./default-interaction-card");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const stored: UserPreference = {
  response_language_mode: "zh",
  reply_detail: "concise",
  workflow_style: "direct",
  stable_rules: ["keep this"],
};

let container: HTMLDivElement;
let root: Root;
let localeSaves: UserPreference[];

async function flush() {
  for (let i = 0; i < 10; i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 5)));
}

function select(id: string, value: string) {
  const element = container.querySelector<HTMLSelectElement>(`#${id}`)!;
  act(() => {
    element.value = value;
    element.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

beforeEach(async () => {
  localStorage.clear();
  localeSaves = [];
  api.requestJSON.mockReset();
  api.requestJSON.mockImplementation(async (_path, body, method) => (method === "POST" ? body : { ...stored }));
  const deps: ConsoleLocaleDeps<UserPreference> = {
    auth: { hasSession: () => true, subscribe: () => () => undefined },
    readPreference: async () => ({ ...stored }),
    savePreference: async (p) => {
      localeSaves.push(p);
      return p;
    },
  };
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await act(async () =>
    root.render(
      <ConsoleLocaleProvider deps={deps as ConsoleLocaleDeps}>
        <QueryClientProvider client={client}>
          <DefaultInteractionCard />
        </QueryClientProvider>
      </ConsoleLocaleProvider>,
    ),
  );
  await flush();
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("default interaction card", () => {
  it("switches the interface language at once, and a later save sends that language and keeps the stable rules", async () => {
    await vi.waitFor(() =>
      expect(container.querySelector<HTMLSelectElement>("#responseLanguageMode")?.value).toBe("zh"),
    );

    select("responseLanguageMode", "en");
    await flush();
    await vi.waitFor(() => expect(document.documentElement.lang).toBe("en-US"));
    // the language went to the server through the locale, before any save of the card
    expect(localeSaves.map((p) => p.response_language_mode)).toEqual(["en"]);
    expect(api.requestJSON.mock.calls.filter(([, , method]) => method === "POST")).toEqual([]);

    select("replyDetail", "detailed");
    act(() => container.querySelector("form")!.requestSubmit());
    await vi.waitFor(() => expect(api.requestJSON.mock.calls.some(([, , method]) => method === "POST")).toBe(true));
    const posts = api.requestJSON.mock.calls.filter(([, , method]) => method === "POST");
    expect(posts).toEqual([
      [
        "/me/preferences",
        {
          response_language_mode: "en",
          reply_detail: "detailed",
          workflow_style: "direct",
          stable_rules: ["keep this"],
        },
        "POST",
      ],
    ]);
  });

  it("a save right after a language switch keeps both: neither write carries the other's old fields", async () => {
    act(() => root.unmount());
    // One record on a slow server: the language switch reads it, then writes it back 40 ms later.
    let server: UserPreference = { ...stored };
    const later = <T,>(ms: number, value: () => T) =>
      new Promise<T>((resolve) => setTimeout(() => resolve(value()), ms));
    api.requestJSON.mockReset();
    api.requestJSON.mockImplementation(async (_path, body, method) => {
      if (method === "POST") server = { ...(body as UserPreference) };
      return { ...server };
    });
    const deps: ConsoleLocaleDeps<UserPreference> = {
      auth: { hasSession: () => true, subscribe: () => () => undefined },
      readPreference: () => later(1, () => ({ ...server })),
      savePreference: (p) => later(40, () => (server = { ...p })),
    };
    root = createRoot(container);
    await act(async () =>
      root.render(
        <ConsoleLocaleProvider deps={deps as ConsoleLocaleDeps}>
          <QueryClientProvider client={new QueryClient()}>
            <DefaultInteractionCard />
          </QueryClientProvider>
        </ConsoleLocaleProvider>,
      ),
    );
    await vi.waitFor(() => expect(container.querySelector<HTMLSelectElement>("#replyDetail")?.value).toBe("concise"));

    select("responseLanguageMode", "en");
    await act(async () => new Promise((resolve) => setTimeout(resolve, 5)));
    select("replyDetail", "detailed");
    act(() => container.querySelector("form")!.requestSubmit());
    await vi.waitFor(() => expect(api.requestJSON.mock.calls.some(([, , method]) => method === "POST")).toBe(true));
    await flush();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 60)));
    expect(server).toEqual({ ...stored, response_language_mode: "en", reply_detail: "detailed" });
  });

  it("shows a failed read with a retry that reads again", async () => {
    act(() => root.unmount());
    api.requestJSON.mockReset();
    api.requestJSON.mockRejectedValueOnce(new Error("preferences are down")).mockResolvedValue({ ...stored });
    root = createRoot(container);
    const client = new QueryClient();
    const deps = {
      auth: { hasSession: () => false, subscribe: () => () => undefined },
      readPreference: async () => stored,
      savePreference: async (p: UserPreference) => p,
    };
    await act(async () =>
      root.render(
        <ConsoleLocaleProvider deps={deps as ConsoleLocaleDeps}>
          <QueryClientProvider client={client}>
            <DefaultInteractionCard />
          </QueryClientProvider>
        </ConsoleLocaleProvider>,
      ),
    );
    await vi.waitFor(() => expect(container.textContent).toContain("preferences are down"));
    expect(container.querySelector("#replyDetail")).toBeNull();
    act(() => container.querySelector<HTMLButtonElement>("button")!.click());
    await vi.waitFor(() => expect(container.querySelector<HTMLSelectElement>("#replyDetail")?.value).toBe("concise"));
  });
});
