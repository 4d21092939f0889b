import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider, type RouteObject } from "react-router";
import type { EnterpriseAuthProvider } from "@orvane/business/auth/auth-service";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import { setMountedRoutes } from "@orvane/business/manifest/mounted-routes";
import { LoginPage } from "./login-page";

const fakes = vi.hoisted(() => ({
  fetchProviders: vi.fn<() => Promise<EnterpriseAuthProvider[]>>(),
  loginWithPassword: vi.fn<(user: string, password: string) => Promise<void>>(),
  saveServerBaseURI: vi.fn<(input: string) => Promise<string>>(),
  fetchSetupState: vi.fn<() => Promise<{ completed: boolean; admin_required: boolean }>>(),
}));

vi.mock("@orvane/business/auth/auth-service", () => ({
  authService: {
    completeEnterpriseAuthFromHash: () => false,
    fetchEnterpriseAuthProviders: fakes.fetchProviders,
    getLastUserName: () => "alice",
    loginWithPassword: fakes.loginWithPassword,
    loginWithEnterprisePassword: vi.fn(),
    buildEnterpriseAuthStartURL: () => "",
  },
}));
vi.mock("../../desktop-runtime/desktop-runtime", () => ({ saveServerBaseURI: fakes.saveServerBaseURI }));
vi.mock("@orvane/business/features/setup", () => ({ fetchSetupState: fakes.fetchSetupState }));

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

const directory = (name: string): EnterpriseAuthProvider => ({ name, providerKey: name.toLowerCase(), type: "ldap" });

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function start({ withSetupPage }: { withSetupPage: boolean }) {
  const routes: RouteObject[] = [
    {
      path: "/login",
      element: (
        <ConsoleLocaleProvider deps={signedOut}>
          <LoginPage
            data={{ destination: "/app", serverBaseURI: "https://old.example", history: [], serverError: "" }}
          />
        </ConsoleLocaleProvider>
      ),
    },
    { path: "/app", element: <p>console</p> },
    ...(withSetupPage ? [{ path: "/setup", element: <p>setup page</p> }] : []),
  ];
  setMountedRoutes(routes);
  const router = createMemoryRouter(routes, { initialEntries: ["/login"] });
  render(<RouterProvider router={router} />);
  return router;
}

const serverField = () => screen.getByLabelText("Server address") as HTMLInputElement;
const signIn = () => fireEvent.submit(serverField().form!);
const sourceNames = () => [...document.querySelectorAll("#loginProvider option")].map((option) => option.textContent);

beforeEach(() => {
  vi.clearAllMocks();
  localStorage.setItem("orvane.console.locale:v1", "en-US");
  fakes.saveServerBaseURI.mockImplementation(async (input) => input.trim());
  fakes.fetchSetupState.mockResolvedValue({ completed: true, admin_required: false });
  fakes.loginWithPassword.mockRejectedValue(new Error("wrong password"));
  fakes.fetchProviders.mockResolvedValue([]);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  setMountedRoutes([]);
});

describe("a server without an administrator", () => {
  it("tells the user on the login page while this build has no setup page", async () => {
    fakes.fetchSetupState.mockResolvedValue({ completed: false, admin_required: true });
    const router = start({ withSetupPage: false });
    await screen.findByLabelText("Server address");
    signIn();
    expect(await screen.findByText(/This server has no administrator yet/)).toBeTruthy();
    expect(router.state.location.pathname).toBe("/login");
    expect(fakes.loginWithPassword).not.toHaveBeenCalled();
  });

  it("goes to the setup page where there is one", async () => {
    fakes.fetchSetupState.mockResolvedValue({ completed: false, admin_required: true });
    const router = start({ withSetupPage: true });
    await screen.findByLabelText("Server address");
    signIn();
    expect(await screen.findByText("setup page")).toBeTruthy();
    expect(router.state.location.pathname).toBe("/setup");
  });
});

describe("account sources follow the saved server address", () => {
  it("an answer for the old address is dropped once the address changes; saving the new one asks again", async () => {
    const oldAnswer = deferred<EnterpriseAuthProvider[]>();
    fakes.fetchProviders.mockReturnValueOnce(oldAnswer.promise).mockResolvedValueOnce([directory("New directory")]);
    start({ withSetupPage: false });
    await screen.findByLabelText("Server address");

    fireEvent.change(serverField(), { target: { value: "https://new.example" } });
    await act(async () => oldAnswer.resolve([directory("Old directory")]));
    expect(sourceNames()).toEqual([]);

    signIn();
    await screen.findByText("wrong password");
    expect(fakes.saveServerBaseURI).toHaveBeenCalledWith("https://new.example");
    await waitFor(() => expect(sourceNames()).toEqual(["local account", "New directory"]));
    expect(fakes.fetchProviders).toHaveBeenCalledTimes(2);
  });

  it("signing in again with the same saved address does not ask again", async () => {
    fakes.fetchProviders.mockResolvedValue([directory("Corp")]);
    start({ withSetupPage: false });
    await waitFor(() => expect(sourceNames()).toEqual(["local account", "Corp"]));
    signIn();
    await screen.findByText("wrong password");
    expect(fakes.fetchProviders).toHaveBeenCalledTimes(1);
  });
});
