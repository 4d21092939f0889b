import { beforeEach, describe, expect, it, vi } from "vitest";

const auth = vi.hoisted(() => ({ listeners: [] as (() => void)[] }));
vi.mock("../../../auth/auth-service", () => ({
  authService: {
    subscribe: (listener: () => void) => {
      auth.listeners.push(listener);
      return () => undefined;
    },
  },
}));
const server = vi.hoisted(() => ({ fetch: vi.fn<() => Promise<{ response_language_mode: string }>>() }));
vi.mock("./user-preference", () => ({ fetchUserPreference: server.fetch }));

/** The module as a page loads it: nothing started, nothing read. */
async function freshModule() {
  vi.resetModules();
  auth.listeners.length = 0;
  return import("./first-read");
}

/** The n-th GET /me/preferences answers with reply language `modes[n]`. */
function answers(...modes: string[]) {
  for (const mode of modes) server.fetch.mockResolvedValueOnce({ response_language_mode: mode });
}

const signInChanged = () => auth.listeners.forEach((listener) => listener());

beforeEach(() => server.fetch.mockReset());

describe("the preference read started with the page", () => {
  it("is handed to the first reader only; later readers read again", async () => {
    const { readUserPreference, startUserPreferenceRead } = await freshModule();
    answers("en", "zh");
    startUserPreferenceRead();
    expect(server.fetch).toHaveBeenCalledTimes(1);
    expect((await readUserPreference()).response_language_mode).toBe("en");
    expect((await readUserPreference()).response_language_mode).toBe("zh");
    expect(server.fetch).toHaveBeenCalledTimes(2);
  });

  it("is dropped by a change of sign-in before anyone read it", async () => {
    const { readUserPreference, startUserPreferenceRead } = await freshModule();
    answers("en", "zh");
    startUserPreferenceRead();
    signInChanged();
    expect((await readUserPreference()).response_language_mode).toBe("zh");
    expect(server.fetch).toHaveBeenCalledTimes(2);
  });

  it("is not started once the page has read (a later reader never gets an old answer)", async () => {
    const { readUserPreference, startUserPreferenceRead } = await freshModule();
    answers("zh", "en");
    await readUserPreference();
    startUserPreferenceRead();
    expect(server.fetch).toHaveBeenCalledTimes(1);
    expect((await readUserPreference()).response_language_mode).toBe("en");
  });

  it("hands over its failure, not a second request", async () => {
    const { readUserPreference, startUserPreferenceRead } = await freshModule();
    server.fetch.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    startUserPreferenceRead();
    await expect(readUserPreference()).rejects.toThrow("Failed to fetch");
    expect(server.fetch).toHaveBeenCalledTimes(1);
  });
});
