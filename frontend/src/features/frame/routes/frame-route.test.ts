import { QueryClient } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";

const auth = vi.hoisted(() => ({ getAccessToken: vi.fn<() => Promise<string>>(), hasSession: vi.fn<() => boolean>() }));
vi.mock("@orvane/business/auth/auth-service", () => ({ authService: auth }));
vi.mock("../app-frame", () => ({ AppFrame: () => null }));
vi.mock("../frame-error-view", () => ({ FrameErrorView: () => null }));
const reads = vi.hoisted(() => ({ me: vi.fn(), sessions: vi.fn() }));
const sessions = vi.hoisted(() => ({ preloadSessionWorkspace: vi.fn(), prefetchSessionList: vi.fn() }));
vi.mock("@/features/sessions", () => sessions);
vi.mock("@orvane/business/features/me", () => ({
  meStateQuery: () => ({ queryKey: ["console", "me-state"], queryFn: reads.me }),
}));
const client = vi.hoisted(() => ({ current: null as QueryClient | null }));
vi.mock("@orvane/business/query/page-query-client", () => ({ pageQueryClient: () => client.current }));

const { clientLoader: load } = await import("./frame-route");
const clientLoader = (path = "/app") => load({ request: new Request(`orvane://console${path}`) });

beforeEach(() => {
  vi.clearAllMocks();
  client.current = new QueryClient();
  reads.me.mockResolvedValue({});
  sessions.prefetchSessionList.mockImplementation(() => reads.sessions());
});

describe("entering /app", () => {
  it("with a valid token enters", async () => {
    auth.getAccessToken.mockResolvedValue("t");
    expect(await clientLoader()).toBeNull();
  });

  it.each([
    { path: "/app", workspace: true },
    { path: "/app/sessions?sessionId=s1", workspace: true },
    { path: "/app/skills", workspace: false },
    { path: "/app/session-list", workspace: false },
  ])("$path starts the workspace's code and session list ahead: $workspace", async ({ path, workspace }) => {
    auth.getAccessToken.mockResolvedValue("t");
    await clientLoader(path);
    expect(sessions.preloadSessionWorkspace).toHaveBeenCalledTimes(workspace ? 1 : 0);
    expect(reads.sessions).toHaveBeenCalledTimes(workspace ? 1 : 0);
    // Every view of the frame reads the user's state.
    expect(reads.me).toHaveBeenCalledTimes(1);
  });

  it("the reads start only once the token is valid (a renewal comes first), and together", async () => {
    let grant!: (token: string) => void;
    auth.getAccessToken.mockReturnValue(new Promise((resolve) => (grant = resolve)));
    const loading = clientLoader("/app");
    await Promise.resolve();
    expect(sessions.preloadSessionWorkspace).toHaveBeenCalledTimes(1);
    expect(reads.me).not.toHaveBeenCalled();
    expect(reads.sessions).not.toHaveBeenCalled();

    reads.me.mockReturnValue(new Promise(() => {}));
    grant("renewed");
    await loading;
    expect(reads.me).toHaveBeenCalledTimes(1);
    expect(reads.sessions).toHaveBeenCalledTimes(1);
  });

  it("a token that cannot be had because the sign-in ended goes to the login page, reading nothing", async () => {
    auth.getAccessToken.mockRejectedValue(new Error("Session expired"));
    auth.hasSession.mockReturnValue(false);
    const answer = (await clientLoader()) as Response;
    expect(answer.status).toBe(302);
    expect(answer.headers.get("Location")).toBe("/login");
    expect(reads.me).not.toHaveBeenCalled();
    expect(reads.sessions).not.toHaveBeenCalled();
  });

  it("a renewal that could not reach the server keeps the sign-in and fails into the frame's error view", async () => {
    auth.getAccessToken.mockRejectedValue(new TypeError("Failed to fetch"));
    auth.hasSession.mockReturnValue(true);
    await expect(clientLoader()).rejects.toThrow("Failed to fetch");
    expect(reads.me).not.toHaveBeenCalled();
  });
});
