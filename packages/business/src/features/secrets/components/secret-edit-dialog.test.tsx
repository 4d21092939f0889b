import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryClientContents } from "../../../query/cache-contents";
import { createConsoleQueryClient } from "../../../query/query-client";

const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));
vi.mock("sonner", () => ({ toast: toasts }));

const { SecretEditDialog } = await import("./secret-edit-dialog");
const { useSecretList } = await import("../api/list-secrets");
type Secret = NonNullable<ReturnType<typeof useSecretList>["data"]>[number];

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Stored {
  secret_key: string;
  description: string;
  value: string;
}
let stored: Stored[];
let sentValues: string[];
let failSave: boolean;
let container: HTMLDivElement;
let root: Root;
let client: QueryClient;
let open: boolean;
let list: Secret[] | undefined;

// The server stand-in: keeps values, answers with records that never hold one.
const shown = (s: Stored) => ({
  secret_key: s.secret_key,
  description: s.description,
  has_value: s.value !== "",
  value_preview: s.value ? `${s.value.slice(0, 2)}****` : "",
  created_at: 1_700_000_000_000,
  updated_at: 1_700_000_000_000,
});

function Harness({ secret }: { secret: string | null }) {
  const query = useSecretList();
  list = query.data;
  const record = secret === null ? null : (query.data?.find((s) => s.secret_key === secret) ?? null);
  if (secret !== null && !record) return null;
  return (
    <SecretEditDialog
      open={open}
      onOpenChange={(next) => {
        open = next;
      }}
      secret={record}
      allowDelete
      existingKeys={query.data?.map((s) => s.secret_key) ?? []}
    />
  );
}

async function mount(secret: string | null) {
  open = true;
  await act(async () =>
    root.render(
      <QueryClientProvider client={client}>
        <Harness secret={secret} />
      </QueryClientProvider>,
    ),
  );
  await vi.waitFor(() => expect(document.querySelector("#secret-value")).not.toBeNull());
}

function type(selector: string, value: string) {
  const input = document.querySelector<HTMLInputElement>(selector)!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function save() {
  const submit = document.querySelector<HTMLButtonElement>('[data-testid="secret-edit-dialog"] button[type="submit"]')!;
  await act(async () => submit.click());
}

beforeEach(() => {
  stored = [{ secret_key: "OPENAI_API_KEY", description: "model calls", value: "sk-old-value-0000" }];
  sentValues = [];
  failSave = false;
  list = undefined;
  api.requestJSON.mockReset();
  api.requestJSON.mockImplementation(async (path, body, method) => {
    if (path === "/secrets" && method === undefined) return stored.map(shown);
    if (path === "/secrets" && method === "POST") {
      const b = body as { secret_key: string; value: string; replace_value: boolean; description: string };
      sentValues.push(b.value);
      if (failSave) throw new Error("the server refused the secret");
      const old = stored.find((s) => s.secret_key === b.secret_key);
      const next = {
        secret_key: b.secret_key,
        description: b.description,
        value: b.replace_value ? b.value : (old?.value ?? ""),
      };
      stored = [...stored.filter((s) => s.secret_key !== b.secret_key), next];
      return shown(next);
    }
    if (path.startsWith("/secrets/") && method === "DELETE") {
      stored = stored.filter((s) => s.secret_key !== decodeURIComponent(path.slice("/secrets/".length)));
      return null;
    }
    throw new Error(`unexpected call ${method ?? "GET"} ${path}`);
  });
  toasts.success.mockReset();
  toasts.error.mockReset();
  client = createConsoleQueryClient(() => undefined);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  client.clear();
});

const toastTexts = () => JSON.stringify([toasts.success.mock.calls, toasts.error.mock.calls]);

describe("a secret's value after it is sent", () => {
  it.each([
    {
      name: "a new secret",
      editing: null,
      key: "GITHUB_TOKEN",
      value: "ghp-new-value-1111",
      keys: ["GITHUB_TOKEN", "OPENAI_API_KEY"],
    },
    {
      name: "a replaced value",
      editing: "OPENAI_API_KEY",
      key: "OPENAI_API_KEY",
      value: "sk-replaced-2222",
      keys: ["OPENAI_API_KEY"],
    },
    { name: "a rename", editing: "OPENAI_API_KEY", key: "OPENAI_KEY", value: "sk-renamed-3333", keys: ["OPENAI_KEY"] },
  ])("$name: sent once, then kept in no query, mutation or toast", async ({ editing, key, value, keys }) => {
    await mount(editing);
    type("#secret-key", key);
    type("#secret-value", value);
    await save();
    await vi.waitFor(() => expect(open).toBe(false));
    // the list is read again after the save, so the cache holds the new records
    await vi.waitFor(() => expect(list?.map((s) => s.secret_key).sort()).toEqual(keys));

    expect(sentValues).toEqual([value]);
    expect(stored.find((s) => s.secret_key === key)?.value).toBe(value);
    const contents = queryClientContents(client);
    expect(contents).toContain(key);
    expect(contents).not.toContain(value);
    expect(toastTexts()).not.toContain(value);
    expect(document.body.innerHTML).not.toContain(value);
  });

  it("a refused save keeps the typed value in the form only, never in the cache or the error toast", async () => {
    failSave = true;
    await mount(null);
    type("#secret-key", "GITHUB_TOKEN");
    type("#secret-value", "ghp-refused-4444");
    await save();
    await vi.waitFor(() => expect(toasts.error).toHaveBeenCalled());

    expect(open).toBe(true);
    expect(document.querySelector<HTMLInputElement>("#secret-value")!.value).toBe("ghp-refused-4444");
    expect(sentValues).toEqual(["ghp-refused-4444"]);
    expect(queryClientContents(client)).not.toContain("ghp-refused-4444");
    expect(toastTexts()).not.toContain("ghp-refused-4444");
  });
});
