import { describe, expect, it } from "vitest";
import { authFlowFieldSchema, authFlowSchema } from "../api/connection-records";
import { startAuthBody } from "../api/start-auth";
import {
  defaultFlow,
  fieldInputId,
  flowKind,
  formInput,
  formSubmitError,
  initialValues,
  resolveText,
  selectedFlow,
  statusWordKey,
  supportedFlows,
} from "./auth-flow";
import { connector } from "./fixtures";

const flow = (id: string, type: string, extra: Record<string, unknown> = {}) => ({ id, type, ...extra });
const field = (over: Record<string, unknown>) => authFlowFieldSchema.parse(over);
const t = (key: string, values?: Record<string, string>) =>
  `${key}${values && Object.keys(values).length > 0 ? JSON.stringify(values) : ""}`;

describe("flows", () => {
  it.each([
    ["qr_login", "qr"],
    [" QR ", "qr"],
    ["Form", "form"],
    ["oauth", "unsupported"],
    ["", "unsupported"],
  ] as const)("type %j is a %s flow", (type, kind) => {
    expect(flowKind(authFlowSchema.parse({ type }))).toBe(kind);
  });

  it.each([
    ["no flows", [], null, undefined],
    ["the login flow, even when unsupported", [flow("a", "form"), flow("o", "oauth")], " o ", "o"],
    ["the first supported flow when the login flow is missing", [flow("o", "oauth"), flow("b", "qr")], "zz", "b"],
    ["the first flow when none is supported", [flow("o", "oauth"), flow("p", "saml")], null, "o"],
  ])("default: %s", (_name, flows, loginFlow, expected) => {
    const c = connector(
      {},
      { auth_flows: flows, ui: { login_flow: loginFlow === null ? null : { flow_id: loginFlow } } },
    );
    expect(defaultFlow(c)?.id).toBe(expected);
  });

  it("picks a supported flow by id, else falls back to the default; unsupported ids are not pickable", () => {
    const c = connector({}, { auth_flows: [flow("q", "qr"), flow("f", "form"), flow("o", "oauth")] });
    expect(supportedFlows(c).map((f) => f.id)).toEqual(["q", "f"]);
    expect(selectedFlow(c, "f")?.id).toBe("f");
    expect(selectedFlow(c, "o")?.id).toBe("q");
    expect(selectedFlow(c, "")?.id).toBe("q");
  });
});

describe("form fields", () => {
  it.each([
    ["a plain name", { name: "account" }, 0, "connector-auth-account"],
    ["spaces, dots and non-Latin letters", { name: "imap host.名" }, 1, "connector-auth-imap-host--"],
    ["a blank name (1-based index)", { name: "  " }, 2, "connector-auth-3"],
  ])("input id for %s", (_name, over, index, id) => {
    expect(fieldInputId(field(over), index)).toBe(id);
  });

  const mailFlow = authFlowSchema.parse({
    id: "f",
    type: "form",
    fields: [
      { name: "account", label: "Mail account", required: true, default_value: "me@x" },
      { name: "password", input_type: "password", secret: true, required: true },
      { name: "host", default_value: "imap.example.com" },
    ],
  });

  it("starts from the defaults and sends every named, supported field", () => {
    expect(initialValues(mailFlow)).toEqual({ account: "me@x", password: "", host: "imap.example.com" });
    expect(formInput(mailFlow, { account: "a", password: "p", host: "h", stray: "x" })).toEqual({
      account: "a",
      password: "p",
      host: "h",
    });
  });

  const check = (values: Record<string, string>, resource = { needed: false, chosen: "" }, f = mailFlow) => {
    const problem = formSubmitError(f, values, resource);
    return problem && resolveText(t, problem);
  };
  it.each([
    [
      "a missing resource first",
      { account: "", password: "" },
      { needed: true, chosen: "" },
      undefined,
      'connections.authFormRequired{"field":"connections.authResourceLabel"}',
    ],
    [
      "an unsupported field before blanks",
      { account: "" },
      { needed: false, chosen: "" },
      authFlowSchema.parse({
        fields: [
          { name: "a", required: true },
          { name: "when", input_type: "date" },
        ],
      }),
      "connections.authFormUnsupportedField",
    ],
    [
      "a blank-named field is unsupported too",
      {},
      { needed: false, chosen: "" },
      authFlowSchema.parse({ fields: [{ name: "" }] }),
      "connections.authFormUnsupportedField",
    ],
    [
      "the first blank required field by its label",
      { account: "  ", password: "" },
      undefined,
      undefined,
      'connections.authFormRequired{"field":"Mail account"}',
    ],
    [
      "by its name when it has no label",
      { account: "a", password: " " },
      undefined,
      undefined,
      'connections.authFormRequired{"field":"password"}',
    ],
    ["nothing when all is filled", { account: "a", password: "p" }, { needed: true, chosen: "ws" }, undefined, null],
  ])("refuses %s", (_name, values, resource, f, expected) => {
    expect(check(values, resource ?? { needed: false, chosen: "" }, f ?? mailFlow)).toBe(expected);
  });

  it.each([
    ["no resource, no input", "", {}, { connector_card_id: "c", connector_channel_id: "ch", flow_id: "f" }],
    [
      "resource and input",
      "ws",
      { a: "" },
      { connector_card_id: "c", connector_channel_id: "ch", flow_id: "f", resource_key: "ws", input: { a: "" } },
    ],
  ])("start body with %s", (_name, resource, input, body) => {
    expect(startAuthBody({ cardId: "c", channelId: "ch", flowId: "f" }, resource, input)).toEqual(body);
  });
});

describe("status word", () => {
  it.each([
    ["qr", "scanned", false, "connections.authPollingScanned"],
    ["qr", "qr_refresh_required", false, "connections.authPollingRefreshRequired"],
    ["qr", "unauthenticated", false, "connections.authUnauthenticated"],
    ["qr", "something-new", false, "connections.authPollingPending"],
    ["form", "expired", true, "connections.authFormExpired"],
    ["form", "failed", true, "connections.authPollingFailed"],
    ["form", "pending", true, "connections.authFormProcessing"],
    ["form", "pending", false, "connections.authFormReady"],
    ["form", "scanned", false, "connections.authFormReady"],
  ] as const)("%s flow, %s (submitted %s)", (kind, status, submitted, key) => {
    expect(statusWordKey(kind, status, submitted)).toBe(key);
  });
});
