import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryClientContents } from "../../../query/cache-contents";
import { createConsoleQueryClient } from "../../../query/query-client";
import { messageLine } from "../model/auth-state";
import { connector } from "../model/fixtures";

type Handler = (body: Record<string, unknown>) => Promise<unknown>;
const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));
vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const { useAuthDialog } = await import("./use-auth-dialog");
type Auth = ReturnType<typeof useAuthDialog>;

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let calls: { op: string; body: Record<string, unknown>; at: number }[];
let handlers: Record<string, Handler>;
let inFlight: number;
let maxInFlight: number;
let auth: Auth;
let closed: number;

const qrConnector = connector({}, { auth_flows: [{ id: "qr", type: "qr_login" }] });
const formConnector = connector({}, { auth_flows: [{ id: "f", type: "form", fields: [] }] });
const answer = (over: Record<string, unknown>) =>
  Promise.resolve({ auth_session_id: "as-1", connector_channel_id: "ch-1", flow_id: "qr", ...over });
const wait = (ms: number) => act(async () => new Promise((resolve) => setTimeout(resolve, ms)));

async function until(check: () => boolean, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > deadline) throw new Error("condition not met in time");
    await wait(20);
  }
}
const count = (op: string) => calls.filter((call) => call.op === op).length;

function Harness({ target }: { target: Parameters<typeof useAuthDialog>[0] }) {
  auth = useAuthDialog(target, () => {
    closed += 1;
  });
  return null;
}

let client: QueryClient;

async function mount(
  c = qrConnector,
  pending = true,
  makeClient = () => new QueryClient({ defaultOptions: { queries: { retry: false } } }),
) {
  client = makeClient();
  await act(async () =>
    root.render(
      <QueryClientProvider client={client}>
        <Harness target={{ connector: c, cardId: "relay", channelId: "ch-1", pending }} />
      </QueryClientProvider>,
    ),
  );
}

beforeEach(() => {
  calls = [];
  inFlight = 0;
  maxInFlight = 0;
  closed = 0;
  handlers = { start: () => answer({ status: "pending" }), status: () => answer({ status: "pending" }) };
  api.requestJSON.mockReset();
  api.requestJSON.mockImplementation(async (path, body) => {
    const op = path.startsWith("/connector-channels/auth/") ? path.slice("/connector-channels/auth/".length) : "list";
    calls.push({ op, body: (body ?? {}) as Record<string, unknown>, at: Date.now() });
    if (op === "list") return [];
    if (op === "cancel") return { status: "canceled" };
    inFlight += 1;
    maxInFlight = Math.max(maxInFlight, inFlight);
    try {
      return await handlers[op]((body ?? {}) as Record<string, unknown>);
    } finally {
      inFlight -= 1;
    }
  });
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
});

describe("the authentication dialog's polling", () => {
  it.each([
    ["100 ms", 100, 300],
    ["0 (the default)", 0, 2000],
  ])(
    "a start answering poll_interval_millis %s polls one call at a time",
    async (_name, interval, gap) => {
      handlers.start = () => answer({ status: "pending", poll_interval_millis: interval });
      handlers.status = async () => {
        await new Promise((resolve) => setTimeout(resolve, 60));
        return answer({ status: "pending", poll_interval_millis: interval });
      };
      await mount();
      await until(() => count("status") >= 3);
      const polls = calls.filter((call) => call.op === "status");
      expect(polls[0].body).toMatchObject({ auth_session_id: "as-1", flow_id: "qr", refresh: false });
      for (let i = 1; i < polls.length; i++)
        expect(polls[i].at - polls[i - 1].at).toBeGreaterThanOrEqual(gap + 60 - 20);
      expect(maxInFlight).toBe(1);
    },
    20_000,
  );

  it("stops on an expired code and resumes after a refresh", async () => {
    handlers.status = () => answer({ status: "expired", poll_interval_millis: 300 });
    await mount();
    await until(() => auth.state.statusResult?.status === "expired");
    const polled = count("status");
    await wait(800);
    expect(count("status")).toBe(polled);
    handlers.status = (body) => answer({ status: body.refresh ? "pending" : "scanned", poll_interval_millis: 300 });
    await act(async () => auth.refresh());
    await until(() => auth.state.statusResult?.status === "scanned");
    expect(calls.filter((call) => call.op === "status" && call.body.refresh === true)).toHaveLength(1);
  });

  it("restarts a QR flow whose session was lost, and retries a timed-out check", async () => {
    let lost = true;
    handlers.status = async () => {
      if (lost) {
        lost = false;
        throw new Error("auth_session_not_found");
      }
      if (count("status") === 2) throw new Error("auth.status: timeout");
      return answer({ status: "authenticated" });
    };
    await mount();
    await until(() => closed === 1);
    expect(count("start")).toBe(2);
    expect(count("status")).toBe(3);
  });

  it("a form sent again after a refusal polls only the new session", async () => {
    let sessions = 0;
    handlers.start = () => answer({ status: "pending", flow_id: "f", auth_session_id: `as-${++sessions}` });
    handlers.status = async (body) => {
      await new Promise((resolve) => setTimeout(resolve, 30));
      return answer({ status: body.auth_session_id === "as-1" ? "failed" : "authenticated", message: "refused" });
    };
    await mount(formConnector, false);
    await act(async () => auth.submit());
    await until(() => auth.state.statusResult?.status === "failed");
    await act(async () => auth.submit());
    await until(() => closed === 1);
    expect(calls.filter((call) => call.op === "status").map((call) => call.body.auth_session_id)).toEqual([
      "as-1",
      "as-2",
    ]);
  });

  it("shows the retry message after a timed-out check of a form flow and then completes", async () => {
    handlers.start = () => answer({ status: "pending", flow_id: "f", poll_interval_millis: 600 });
    handlers.status = async () => {
      if (count("status") === 1) throw new Error("auth.status: context deadline exceeded");
      return answer({ status: "authenticated", flow_id: "f" });
    };
    await mount(formConnector, false);
    await act(async () => auth.submit());
    await until(() => auth.state.retries === 1);
    expect(messageLine(auth.state, "form")).toEqual({ key: "connections.authStatusRetrying" });
    await until(() => closed === 1);
    const polls = calls.filter((call) => call.op === "status");
    expect(polls[1].at - polls[0].at).toBeGreaterThanOrEqual(550);
  });

  it.each([
    [
      "before success sends cancel with the session id",
      false,
      [{ auth_session_id: "as-1", connector_channel_id: "ch-1" }],
    ],
    ["after success sends nothing", true, []],
  ])("closing %s", async (_name, succeed, cancels) => {
    handlers.status = () => answer({ status: succeed ? "authenticated" : "pending", poll_interval_millis: 5000 });
    await mount();
    await until(() => count("status") >= 1);
    if (succeed) await until(() => closed === 1);
    await act(async () => auth.close());
    await wait(50);
    expect(calls.filter((call) => call.op === "cancel").map((call) => call.body)).toEqual(
      cancels.map((body) => expect.objectContaining(body)),
    );
  });

  it("a form flow without fields starts only on submit, without an input key", async () => {
    handlers.start = () => answer({ status: "authenticated", flow_id: "f" });
    await mount(formConnector, false);
    await wait(100);
    expect(count("start")).toBe(0);
    await act(async () => auth.submit());
    await until(() => closed === 1);
    expect(calls.find((call) => call.op === "start")?.body).toEqual({
      connector_card_id: "relay",
      connector_channel_id: "ch-1",
      flow_id: "f",
    });
    expect(count("status")).toBe(0);
  });
});

describe("a form flow's credentials", () => {
  const secretForm = connector(
    {},
    {
      auth_flows: [
        {
          id: "f",
          type: "form",
          fields: [
            { name: "account", label: "Account", required: true },
            { name: "password", label: "Password", input_type: "password", secret: true, required: true },
          ],
        },
      ],
    },
  );

  it.each([
    ["accepted", "authenticated"],
    ["refused", "failed"],
  ])("%s: the password is sent once and kept in no query or mutation afterwards", async (_name, outcome) => {
    handlers.start = () => answer({ status: "pending", flow_id: "f", poll_interval_millis: 300 });
    handlers.status = () => answer({ status: outcome, flow_id: "f", message: "refused" });
    await mount(secretForm, false, () => createConsoleQueryClient(() => undefined));
    act(() => {
      auth.setValue("account", "ops@example.com");
      auth.setValue("password", "pw-form-secret-5555");
    });
    await act(async () => auth.submit());
    if (outcome === "authenticated") await until(() => closed === 1);
    else await until(() => auth.state.statusResult?.status === "failed");

    expect(calls.filter((call) => call.op === "start").map((call) => call.body.input)).toEqual([
      { account: "ops@example.com", password: "pw-form-secret-5555" },
    ]);
    const contents = queryClientContents(client);
    expect(contents).toContain("as-1");
    expect(contents).not.toContain("pw-form-secret-5555");
  });
});
