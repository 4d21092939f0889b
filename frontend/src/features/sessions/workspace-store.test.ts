import { describe, expect, it } from "vitest";
import type { ApprovalRequest, ChatToolCallEvent, GuidanceItem } from "./channel-protocol";
import enUS from "@orvane/business/i18n/dictionaries/en-US";
import zhCN from "@orvane/business/i18n/dictionaries/zh-CN";
import { NOTICE_CODES } from "./channel-protocol";
import { channelErrorMessage, chatNoticeMessage, formatNoticeNumber, noticeStream } from "./status-notices";
import { runAuthResetStage } from "@/boot/auth-reset-hooks";
import {
  createSessionRuntimeStore,
  reconcileQueuedGuidance,
  sessionRuntimeStore,
  type SessionRuntimeState,
} from "./workspace-store";
import { mid, sid } from "./test-support/ids";

const t = (key: string, options?: Record<string, unknown>) => (options ? `${key} ${JSON.stringify(options)}` : key);

function setup(start = 1_000_000) {
  let clock = start;
  const store = createSessionRuntimeStore({ translate: t, now: () => clock, random: () => 0.5 });
  let changes = 0;
  store.subscribe(() => changes++);
  return {
    store,
    advance: (ms: number) => {
      clock += ms;
    },
    changes: () => changes,
  };
}

const approval = { approval_id: "ap1", session_id: "s1" } as ApprovalRequest;
const toolEvent = (status: ChatToolCallEvent["status"], messageId = "20"): ChatToolCallEvent => ({
  type: "chat_tool_call",
  errorMessage: "",
  inputPreview: "",
  messageId: mid(messageId),
  modelUsage: null,
  outputPreview: "",
  refreshPlanState: false,
  refreshSessionList: false,
  sessionId: sid("s1"),
  status,
  toolCallId: `call-${messageId}`,
  toolName: "search",
});

describe("session runtime store", () => {
  it.each<[string, (s: ReturnType<typeof setup>["store"]) => void]>([
    ["a patch clearing a processing flag that is not set", (s) => s.applyRuntimePatch("s1", { processing: false })],
    [
      "a patch removing an absent status and request",
      (s) => s.applyRuntimePatch("s1", { runtimeStatus: "", approvalRequest: null }),
    ],
    ["an empty patch", (s) => s.applyRuntimePatch("s1", {})],
    ["removing unknown guidance", (s) => s.removeQueuedGuidance("s1", "x")],
    ["appending empty guidance", (s) => s.appendQueuedGuidance("s1", "")],
    ["removing nodes by an empty id set", (s) => s.removeRuntimeNodesByMessageIds("s1", ["", ""])],
    ["clearing runtime turns of a session without nodes", (s) => s.clearRuntimeAssistantTurns("s1")],
    ["dismissing an unknown notice", (s) => s.dismissStatusNotice("s1", "nope")],
    ["a notice without message, chat notice or channel error", (s) => s.enqueueStatusNotice("s1", { title: "x" })],
    ["resetting an empty store", (s) => s.reset()],
  ])("keeps the state object for %s", (_, act) => {
    const { store, changes } = setup();
    const before = store.getState();
    act(store);
    expect(store.getState()).toBe(before);
    expect(changes()).toBe(0);
  });

  it("applies a runtime patch field by field, leaving other sessions' slices alone", () => {
    const { store } = setup();
    store.applyRuntimePatch("s2", { runtimeStatus: "idle" });
    store.upsertRuntimeToolMessage(sid("s1"), toolEvent("waiting_approval"));
    store.upsertRuntimeAssistantTurn(sid("s1"), { messageId: mid("21"), text: "Hi", reasoningContent: "" });
    const s2Nodes = store.getState().localTimelineNodesBySession.s2;
    store.applyRuntimePatch("s1", {
      runtimeStatus: "waiting_approval",
      processing: true,
      approvalRequest: approval,
      queuedGuidance: [{ id: "g", client_message_id: "", text: "x" }],
      clearWaitingApprovalToolMessages: true,
    });
    let state: SessionRuntimeState = store.getState();
    expect(state.runtimeStatusBySession).toEqual({ s1: "waiting_approval", s2: "idle" });
    expect(state.processingSessions).toEqual({ s1: true });
    expect(state.approvalRequestsBySession.s1).toBe(approval);
    expect(state.localTimelineNodesBySession.s1.map((n) => n.id)).toEqual(["assistant:21"]);
    expect(state.localTimelineNodesBySession.s2).toBe(s2Nodes);
    store.applyRuntimePatch("s1", {
      runtimeStatus: "",
      processing: false,
      approvalRequest: null,
      queuedGuidance: [],
      clearRuntimeAssistantTurns: true,
    });
    state = store.getState();
    expect(state.runtimeStatusBySession).toEqual({ s2: "idle" });
    expect(state.processingSessions).toEqual({});
    expect(state.approvalRequestsBySession).toEqual({});
    expect(state.queuedGuidanceBySession).toEqual({});
    expect(state.localTimelineNodesBySession).toEqual({});
  });

  it("keeps hidden ids when resetting a session and drops them when removing it", () => {
    const { store } = setup();
    store.upsertRuntimeToolMessage(sid("s1"), toolEvent("running"));
    store.setSessionRuntimeStatus("s1", "running", "");
    store.hideUserMessage("s1", "tool_message_20");
    expect(store.getState().localTimelineNodesBySession.s1).toBeUndefined();
    store.setProcessingSession("s1", true);
    store.resetSessionRuntimeState("s1");
    let state = store.getState();
    expect(state.deletedMessageIdsBySession).toEqual({ s1: ["tool_message_20"] });
    expect([state.runtimeStatusBySession, state.lastRoundStatusBySession, state.processingSessions]).toEqual([
      {},
      {},
      {},
    ]);
    store.clearSessionMessages("s1");
    state = store.getState();
    expect(state.deletedMessageIdsBySession.s1).toEqual([]);
    expect(state.localTimelineNodesBySession.s1).toEqual([]);
    store.removeSessionState("s1");
    expect(store.getState().deletedMessageIdsBySession).toEqual({});
  });

  it("stores an empty last-round status but removes an empty runtime status", () => {
    const { store } = setup();
    store.setSessionRuntimeStatus("s1", "idle", "");
    expect(store.getState().lastRoundStatusBySession).toEqual({ s1: "" });
    store.setRuntimeStatus("s1", "");
    expect(store.getState().runtimeStatusBySession).toEqual({});
    store.setSessionRuntimeStatus("s2", "running", "done");
    store.clearSessionRuntimeOverlays();
    expect([store.getState().runtimeStatusBySession, store.getState().lastRoundStatusBySession]).toEqual([{}, {}]);
  });

  it("appends local guidance with a local id and removes the key with the last item", () => {
    const { store } = setup();
    store.appendQueuedGuidance("s1", "also check the logs");
    const [item] = store.getState().queuedGuidanceBySession.s1;
    expect(item).toEqual({ id: "local-guidance-1000000-iiiiii", client_message_id: "", text: "also check the logs" });
    store.removeQueuedGuidance("s1", item.id);
    expect(store.getState().queuedGuidanceBySession).toEqual({});
  });

  it("resets to empty maps and a zero counter", () => {
    const { store } = setup();
    store.bumpComposerResetVersion();
    store.setPendingRequest("s1", { kind: "confirm", session_id: "s1" } as never);
    store.reset();
    expect(store.getState()).toEqual(createSessionRuntimeStore().getState());
  });
});

describe("status notices", () => {
  const progress = { message: "working" };

  it("keeps one notice when the same progress notice is enqueued twice", () => {
    const { store, changes } = setup();
    store.enqueueStatusNotice("s1", progress);
    store.enqueueStatusNotice("s1", progress);
    expect(store.getState().statusNoticesBySession.s1).toHaveLength(1);
    expect(store.getState().statusNoticesBySession.s1[0]).toMatchObject({
      title: "sessions.notice.currentProgress",
      metaLabel: "sessions.notice.currentProgress",
      dismissAt: null,
      runtimeStatus: "final",
    });
    expect(changes()).toBe(1);
  });

  it("pushes out the oldest of four and schedules the superseded one 5.6 s later", () => {
    const { store, advance } = setup();
    for (const message of ["one", "two", "three"]) {
      store.enqueueStatusNotice("s1", { message, runtimeStatus: "active" });
      advance(100);
    }
    store.enqueueStatusNotice("s1", { message: "four" });
    const notices = store.getState().statusNoticesBySession.s1;
    expect(notices.map((n) => n.message)).toEqual(["four", "three", "two"]);
    expect(notices[1]).toMatchObject({ dismissAt: 1_000_300 + 5600, runtimeStatus: "final" });
    // an already scheduled notice keeps its time
    expect(notices[2].dismissAt).toBe(1_000_200 + 5600);
  });

  it("lets a notice that persists until the next run survive the end of the run, not a newer notice", () => {
    const { store } = setup();
    store.enqueueStatusNotice("s1", { message: "failed", tone: "error", persistUntilNextRun: true });
    store.beginStatusNoticeDismissal("s1");
    let [notice] = store.getState().statusNoticesBySession.s1;
    expect(notice).toMatchObject({ dismissAt: null, title: "sessions.tool.statusExecutionFailed" });
    store.enqueueStatusNotice("s1", progress);
    notice = store.getState().statusNoticesBySession.s1[1];
    expect(notice.dismissAt).toBe(1_000_000 + 5600);
    store.clearStatusNotices("s1");
    expect(store.getState().statusNoticesBySession).toEqual({});
  });

  it.each([
    ["final_response_ready", "final", 1_000_000 + 3600, "system"],
    ["tool_started", "active", null, "system"],
    ["context_compressing", "active", null, "context_compression"],
  ] as const)("enqueues the channel notice %s as %s", (code, runtimeStatus, dismissAt, variant) => {
    const { store } = setup();
    store.enqueueChatNotice("s1", code, {});
    expect(store.getState().statusNoticesBySession.s1[0]).toMatchObject({
      runtimeStatus,
      dismissAt,
      variant,
      title: "",
      metaLabel: "",
      chatNotice: { code, data: {} },
    });
  });

  it("treats notices with different notice data as different", () => {
    const { store } = setup();
    store.enqueueChatNotice("s1", "tool_started", { tool_name: "a" });
    store.enqueueChatNotice("s1", "tool_started", { tool_name: "a" });
    store.enqueueChatNotice("s1", "tool_started", { tool_name: "b" });
    expect(store.getState().statusNoticesBySession.s1).toHaveLength(2);
  });
});

describe("notice stream", () => {
  const en: Record<string, string> = {
    "sessions.runtime.waitingPending": "Waiting confirmation",
    "sessions.notice.waitingDetailsMessage":
      "This session has been restored to a waiting state. Request details are syncing.",
    "sessions.notice.connectionFailed": "Connection failed",
    "sessions.notice.connectionRetrying": "Connection failed, retrying",
    "sessions.progress.contextCompressingWithTokens":
      "Compressing session context ({{promptTokens}} / {{maxContextTokens}} tok)",
    "sessions.progress.commandHistoryCleared": "The current session history was cleared",
    "sessions.channelError.sessionNotFound": "The session does not exist or you do not have access",
    "sessions.channelError.operationFailed": "The operation failed. Try again later.",
    "sessions.notice.sessionClosed": "This session is closed",
  };
  const tr = (key: string, o?: Record<string, unknown>) =>
    (en[key] ?? key).replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(o?.[name]));
  const base = { sessionId: "s1", notices: [], status: "idle", connectionFailing: false };

  it.each([
    [
      "waiting_pending",
      false,
      ["Waiting confirmation", "This session has been restored to a waiting state. Request details are syncing."],
    ],
    ["idle", true, ["Connection failed", "Connection failed, retrying"]],
  ])("makes up a notice for status %s (retrying: %s)", (status, connectionFailing, texts) => {
    const [notice] = noticeStream({ ...base, status, connectionFailing }, tr, "en-US");
    expect([notice.title, notice.message]).toEqual(texts);
    expect(noticeStream({ ...base, status: "idle" }, tr, "en-US")).toEqual([]);
  });

  it("resolves channel notice and error texts and lists the newest last", () => {
    const { store } = setup();
    store.enqueueChatNotice("s1", "context_compressing", { prompt_tokens: 12_345, max_context_tokens: 200_000 });
    store.enqueueChatNotice("s1", "session_command_completed", { command_outcome: "history_cleared" });
    store.enqueueStatusNotice("s1", {
      tone: "error",
      channelError: { code: "SESSION_NOT_FOUND", fallbackMessage: "x" },
    });
    store.enqueueStatusNotice("s1", { tone: "error", channelError: { code: "SOMETHING_NEW", fallbackMessage: "" } });
    const shown = noticeStream({ ...base, notices: store.getState().statusNoticesBySession.s1 }, tr, "en-US");
    expect(shown.map((n) => n.message)).toEqual([
      "The current session history was cleared",
      "The session does not exist or you do not have access",
      "The operation failed. Try again later.",
    ]);
    expect(shown[1]).toMatchObject({ title: "sessions.channelError.title", metaLabel: "sessions.channelError.failed" });
    expect(
      chatNoticeMessage("context_compressing", { prompt_tokens: 12_345, max_context_tokens: 200_000 }, tr, "en-US"),
    ).toBe("Compressing session context (12.35K / 200K tok)");
  });

  it.each([
    [999, "999"],
    [12_345, "12.35K"],
    [1.234, "1.23"],
  ])("formats %d as %s", (value, text) => {
    expect(formatNoticeNumber(value, "en-US")).toBe(text);
  });
});

describe("queued guidance", () => {
  const local = (text: string, id = `local-guidance-1-${text}`): GuidanceItem => ({ id, client_message_id: "", text });
  const server = (id: string, text: string, clientId = ""): GuidanceItem => ({ id, client_message_id: clientId, text });

  it.each<[string, GuidanceItem[], GuidanceItem[], boolean, string[], string[]]>([
    [
      "keeps local items the server does not hold while syncing",
      [server("g1", "a")],
      [local("a"), local("b")],
      true,
      [],
      ["g1", "local-guidance-1-b"],
    ],
    [
      "drops items answered in the history",
      [server("g1", "a", "c1"), server("g2", "b")],
      [local("c")],
      false,
      ["c1"],
      ["g2", "local-guidance-1-c"],
    ],
    [
      "matches by client id before text",
      [server("g1", "new text", "c9")],
      [server("g0", "old", "c9")],
      false,
      [],
      ["g1"],
    ],
    ["keeps a server item the server no longer lists while not syncing", [], [server("g1", "a")], false, [], ["g1"]],
    ["drops server items of the current list while syncing", [], [server("g1", "a")], true, [], []],
  ])("%s", (_, serverItems, current, syncing, answered, expected) => {
    const result = reconcileQueuedGuidance(serverItems, current, { syncing, inHistory: (id) => answered.includes(id) });
    expect(result.map((item) => item.id)).toEqual(expected);
  });
});

describe("notice and error texts in the dictionaries", () => {
  const lookup = (dictionary: object) => (key: string, options?: Record<string, unknown>) => {
    const text = key.split(".").reduce<unknown>((node, part) => (node as Record<string, unknown>)?.[part], dictionary);
    if (typeof text !== "string") return `MISSING ${key}`;
    return text.replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(options?.[name]));
  };

  it.each([
    ["en-US", enUS],
    ["zh-CN", zhCN],
  ])("has a text for every notice code, outcome and error code in %s", (locale, dictionary) => {
    const tr = lookup(dictionary);
    const texts = [
      ...NOTICE_CODES.map((code) => chatNoticeMessage(code, {}, tr, locale)),
      ...NOTICE_CODES.map((code) =>
        chatNoticeMessage(
          code,
          {
            prompt_tokens: 1,
            max_context_tokens: 2,
            model_name: "m",
            tool_call_count: 1,
            tool_name: "x",
            retry_after_seconds: 1,
          },
          tr,
          locale,
        ),
      ),
      ...[
        "deleted",
        "history_cleared",
        "context_compressed",
        "context_compression_not_needed",
        "context_compression_in_progress",
        "context_compression_blocked",
      ].map((outcome) => chatNoticeMessage("session_command_completed", { command_outcome: outcome }, tr, locale)),
      ...[
        "AUTH_FAILED",
        "UNSUPPORTED",
        "INVALID_CHAT_MESSAGE",
        "INVALID_SHORTCUT_INSTRUCTION",
        "SESSION_COMMAND_FAILED",
        "SESSION_NOT_FOUND",
        "BRAIN_HANDLE_FAILED",
        "INVALID_PENDING_REPLY",
        "INVALID_DELETE_GUIDANCE",
        "DELETE_GUIDANCE_FAILED",
        "INVALID_CHAT_INTERRUPT",
        "CONTEXT_NOT_FOUND",
        "INVALID_SESSION_SYNC_REQUEST",
        "SESSION_SYNC_FAILED",
        "CREATOR_SESSION_CLOSED",
        "protocol_version_mismatch",
      ].map((code) => channelErrorMessage(code, "", tr)),
    ];
    expect(texts.filter((text) => text.startsWith("MISSING"))).toEqual([]);
    expect(channelErrorMessage("BRAIN_HANDLE_FAILED", "model down", tr)).toBe("model down");
    expect(channelErrorMessage("SESSION_NOT_FOUND", "server text", tr)).not.toBe("server text");
  });
});

describe("the page's store", () => {
  it("is emptied by the auth-event bridge's store reset", () => {
    sessionRuntimeStore.setRuntimeStatus("s1", "running");
    runAuthResetStage("reset-stores", "u1");
    expect(sessionRuntimeStore.getState().runtimeStatusBySession).toEqual({});
  });
});
