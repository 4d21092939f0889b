import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "../../../i18n/console-locale-provider";

const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));

const { SecretPicker } = await import("./secret-picker");
const { secretListQuery } = await import("../../secrets");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const serverSecrets = [
  {
    secret_key: "SMTP_PASSWORD",
    description: "mailbox",
    has_value: true,
    value_preview: "ab****yz",
    created_at: 1_700_000_000,
    updated_at: 1_700_000_500,
  },
];

let container: HTMLDivElement;
let root: Root;
let client: QueryClient;

beforeEach(async () => {
  api.requestJSON.mockReset();
  api.requestJSON.mockImplementation(async (path) => (path === "/secrets" ? structuredClone(serverSecrets) : null));
  const deps = {
    auth: { hasSession: () => false, subscribe: () => () => undefined },
    readPreference: async () => ({}),
    savePreference: async (p: unknown) => p,
  } as unknown as ConsoleLocaleDeps;
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await act(async () =>
    root.render(
      <ConsoleLocaleProvider deps={deps}>
        <QueryClientProvider client={client}>
          <SecretPicker id="login-key" value="" onChange={() => undefined} disabled={false} />
        </QueryClientProvider>
      </ConsoleLocaleProvider>,
    ),
  );
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("secret picker", () => {
  it("reads the list only once opened, and leaves the secrets page's full records in the shared cache", async () => {
    // the locale provider shows its children once the dictionaries are in
    const trigger = await vi.waitFor(async () => {
      await act(async () => undefined);
      const found = container.querySelector<HTMLButtonElement>("#login-key");
      if (!found) throw new Error("the key field is not shown yet");
      return found;
    });
    expect(api.requestJSON).not.toHaveBeenCalled();

    await act(async () => trigger.click());
    await vi.waitFor(() => expect(document.body.textContent).toContain("SMTP_PASSWORD"));
    expect(api.requestJSON).toHaveBeenCalledWith("/secrets");

    // The secrets page reads the same cache entry: the picker's read must not have cut the records
    // down to the fields the picker shows (the preview and times would be gone from that page).
    const cached = client.getQueryData(secretListQuery().queryKey);
    expect(cached).toEqual([
      expect.objectContaining({ secret_key: "SMTP_PASSWORD", value_preview: "ab****yz", updated_at: 1_700_000_500 }),
    ]);
  });
});
