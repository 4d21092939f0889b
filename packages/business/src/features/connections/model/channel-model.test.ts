import { describe, expect, it } from "vitest";
import { openChannelResultSchema } from "../api/connection-records";
import { creatableConnectors, openRequestFor, openedAlreadyBound, channelFooter } from "./channel-model";
import { channelCardId, channelTarget, connectorDisplayName, normaliseLocale } from "./connector-text";
import { channel, connector } from "./fixtures";

const zh = { zh_CN: { connector: { name: "接力聊天", description: "中文描述" } } };

describe("connector text", () => {
  it("normalises locale tags", () => {
    expect(normaliseLocale(" zh_CN ")).toBe("zh-cn");
  });

  it.each([
    ["the localised name", connector({}, { i18n: zh }), "zh-CN", "接力聊天"],
    ["the connector's name in another locale", connector({}, { i18n: zh }), "en-US", "Relay Chat"],
    ["the card's name", connector({ name: "" }, { connector: { name: "Card Name" } }), "en-US", "Card Name"],
    ["the card id last", connector({ name: "" }, null), "en-US", "relay"],
    [
      "a null localised entry skipped",
      connector({}, { i18n: { "zh-CN": { connector: null } } }),
      "zh-CN",
      "Relay Chat",
    ],
  ])("display name: %s", (_name, c, locale, expected) => {
    expect(connectorDisplayName(c, locale)).toBe(expected);
  });

  it.each([
    ["the card id of the channel", channel({ connector_card_id: "own" }), "own"],
    ["else the connector's", channel({}), "relay"],
    ["else the card's", channel({}, { connector_card_id: "", connector_card: { connector_card_id: "card" } }), "card"],
  ])("card id: %s", (_name, ch, id) => {
    expect(channelCardId(ch)).toBe(id);
  });

  const bound = (target: Record<string, string>, authStatus = "authenticated") =>
    channel(
      { auth_status: authStatus, connection_descriptors: [{ target: {} }, { target }] },
      { connector_card: { connector_card_id: "relay", i18n: zh } },
    );
  it.each([
    ["nothing unless authenticated", bound({ display_name: "Alice" }, "expired"), ""],
    ["the connector's own name localised", bound({ display_name: " relay chat " }), "接力聊天"],
    ["another display name as it is", bound({ display_name: "Alice" }), "Alice"],
    ["the account hint next", bound({ account_hint: "+86 138" }), "+86 138"],
    ["the provider last", bound({ provider: "Relay Labs" }), "Relay Labs"],
  ])("target: %s", (_name, ch, expected) => {
    expect(channelTarget(ch, "zh-CN")).toBe(expected);
  });
});

describe("creating", () => {
  const single = connector({ connector_card_id: "relay" }, { supports: { user_channel_mode: "single" } });
  const multiple = connector({ id: "c2", connector_card_id: "hub" }, { supports: { user_channel_mode: "multiple" } });
  const fresh = connector({ id: "c3", connector_card_id: "mail" });
  const held = [
    channel({ id: "uc-relay", connector_card_id: "relay" }),
    channel({ id: "uc-hub", connector_card_id: "hub" }),
  ];

  it("offers multi-channel cards again and single-channel cards only once", () => {
    expect(creatableConnectors([single, multiple, fresh], held).map((c) => c.connector_card_id)).toEqual([
      "hub",
      "mail",
    ]);
  });

  it.each([
    ["reopens the user's channel of that card", single, { user_connector_id: "uc-relay" }],
    ["opens a new kind by card id", fresh, { connector_card_id: "mail" }],
  ])("%s", (_name, c, request) => {
    expect(openRequestFor(c, held)).toEqual(request);
  });

  it.each([
    ["connected", single, true],
    ["error", single, true],
    ["authenticating", single, false],
    ["connected", multiple, false],
  ] as const)("an opened channel whose descriptor says %s is bound already: %s", (status, c, bound) => {
    const opened = openChannelResultSchema.parse({ connection_descriptor: { connection: { status } } });
    expect(openedAlreadyBound(c, opened)).toBe(bound);
  });
});

describe("drawer footer", () => {
  it.each([
    ["the channel id", channel({ connector_channel_id: "ch-9" }), "ch-9"],
    ["vendor, version and protocol", channel({}, { vendor: "V", version: "1.0" }), "V / 1.0 / orvane-connector-http"],
  ])("%s", (_name, ch, text) => {
    expect(channelFooter(ch)).toBe(text);
  });
});
