import { describe, expect, it, vi } from "vitest";
import { approvalRequestSchema, pendingRequestSchema, type PendingRequest } from "../channel-protocol";
import { createSessionRuntimeStore } from "../workspace-store";
import { sid } from "../test-support/ids";
import { answerPending, deleteQueuedGuidance, requestSupplement, type DockDeps } from "./dock-actions";
import { approvalRows, approvalSummary } from "./dock-approval";
import {
  answerValues,
  canConfirm,
  cancelAnswerText,
  confirmAnswerText,
  confirmLabelKey,
  fieldInput,
  filterOptions,
  initialPanelState,
  selectLayout,
  showsNote,
  type PanelState,
} from "./dock-answer";
import { DISMISSED_PER_SESSION, dismissedText, parseDismissed, withDismissed } from "./dock-dismissed";
import {
  attachmentCountLabel,
  attachmentNoticeKey,
  attachmentNotices,
  dockFading,
  dockSections,
  dockTone,
  sortTasks,
  type DockInput,
} from "./dock-sections";

const t = (key: string, params?: Record<string, unknown>) => (params ? `${key} ${JSON.stringify(params)}` : key);
const S = sid("a1");

const request = (fields: Record<string, unknown>): PendingRequest =>
  pendingRequestSchema.parse({ kind: "form", session_id: "a1", ...fields });
const field = (key: string, extra: Record<string, unknown> = {}) => ({
  key,
  label: key.toUpperCase(),
  type: "text",
  ...extra,
});
const option = (value: string, label = value, description = "") => ({ value, label, description });
const state = (fieldValues: Record<string, string>, choice = "", note = ""): PanelState => ({
  choice,
  fieldValues,
  note,
});

describe("the answer text", () => {
  it.each<[string, PendingRequest, PanelState, string]>([
    ["a form with one field sends the value alone", request({ fields: [field("a")] }), state({ a: "abc" }), "abc"],
    [
      "two filled fields send the confirm text and a block per field",
      request({ fields: [field("a"), field("b")] }),
      state({ a: "x", b: "y" }),
      "继续\n\nA：\nx\n\nB：\ny",
    ],
    [
      "the agent's confirm label heads the blocks",
      request({ confirm_label: "Go", fields: [field("a"), field("b")] }),
      state({ a: "x", b: "" }),
      "Go\n\nA：\nx",
    ],
    [
      "a confirm request with one filled field: confirm line, then label：value",
      request({ kind: "confirm", fields: [field("a")] }),
      state({ a: "yes" }),
      "继续\nA：yes",
    ],
    ["nothing filled sends the confirm text", request({ kind: "confirm", fields: [] }), state({}), "继续"],
    [
      "a select sends the chosen value",
      request({ kind: "select", options: [option("md"), option("txt")] }),
      state({}, "txt"),
      "txt",
    ],
    [
      "a multiselect sends the values joined by commas",
      request({ kind: "multiselect", options: [option("a"), option("b"), option("c")] }),
      state({}, "a,c"),
      "a,c",
    ],
    [
      "a select with a note: the choice and the note as blocks, labelled by key",
      request({
        kind: "select",
        options: [option("md")],
        payload: { selection_key: "format", note_key: "note" },
      }),
      state({}, "md", "short please"),
      "继续\n\nformat：\nmd\n\nnote：\nshort please",
    ],
    ["blank values do not count", request({ fields: [field("a")] }), state({ a: "   " }), "继续"],
  ])("%s", (_name, req, panel, expected) => {
    expect(confirmAnswerText(req, answerValues(req, panel))).toBe(expected);
  });

  it.each([
    ["without a cancel label: 取消", request({}), "取消"],
    ["with one: the label", request({ cancel_label: "Not now" }), "Not now"],
  ])("cancelling %s", (_name, req, expected) => expect(cancelAnswerText(req)).toBe(expected));

  it("answer values: files fields holding [] are empty, capability ids are JSON arrays, all empty is no object", () => {
    const files = request({ fields: [field("docs", { type: "files" })] });
    expect(answerValues(files, initialPanelState(files))).toBeNull();
    const sub = request({
      fields: [field("name"), field("selected_tool_ids", { type: "select" })],
      payload: { action: "create_sub_session", stage: "fill_details", draft: { selected_tool_ids: ["t1", "", 3] } },
    });
    const start = initialPanelState(sub);
    expect(start.capabilityIds).toEqual({ selected_tool_ids: ["t1"] });
    expect(answerValues(sub, { ...start, fieldValues: { name: "Researcher" } })).toEqual({
      name: "Researcher",
      selected_tool_ids: '["t1"]',
    });
  });
});

describe("the request panel", () => {
  it.each<[string, ReturnType<typeof option>[], "buttons" | "dropdown"]>([
    ["two short options", [option("a"), option("b")], "buttons"],
    ["three short options", [option("a"), option("b"), option("c")], "buttons"],
    ["four options", [option("a"), option("b"), option("c"), option("d")], "dropdown"],
    ["a label over 24 characters", [option("a", "x".repeat(25))], "dropdown"],
    ["a value of 24 characters without a label", [option("y".repeat(24), "")], "buttons"],
    ["a description over 80 characters", [option("a", "a", "d".repeat(81))], "dropdown"],
    ["no options", [], "dropdown"],
  ])("a select with %s", (_name, options, layout) => expect(selectLayout(options)).toBe(layout));

  it.each<[string, Record<string, unknown>, ReturnType<typeof fieldInput>]>([
    ["type files", { type: "files" }, "files"],
    ["type file", { type: "file" }, "file"],
    ["a text field whose label names a file path", { label: "Report file path" }, "file"],
    ["a textarea whose placeholder names a .PDF", { type: "textarea", placeholder: "e.g. report.PDF" }, "file"],
    ["a text field asking for 附件路径", { description: "请填写附件路径" }, "file"],
    ["a plain text field", {}, "text"],
    ["a plain textarea", { type: "textarea" }, "textarea"],
    ["a select", { type: "select" }, "select"],
  ])("%s", (_name, extra, input) => {
    expect(fieldInput(request({ fields: [field("f", extra)] }).fields[0])).toBe(input);
  });

  it.each<[string, PendingRequest, PanelState, boolean]>([
    ["a select without a choice", request({ kind: "select", options: [option("a")] }), state({}), false],
    ["a select with one", request({ kind: "select", options: [option("a")] }), state({}, "a"), true],
    ["a select without options needs no choice", request({ kind: "select" }), state({}), true],
    [
      "a required text field left blank",
      request({ fields: [field("a", { required: true })] }),
      state({ a: " " }),
      false,
    ],
    ["a required text field filled", request({ fields: [field("a", { required: true })] }), state({ a: "x" }), true],
    [
      "a required files field with []",
      request({ fields: [field("a", { type: "files", required: true })] }),
      state({ a: "[]" }),
      false,
    ],
    [
      "a required files field with a file",
      request({ fields: [field("a", { type: "files", required: true })] }),
      state({ a: '[{"file_id":"f1","filename":"a.pdf","media_type":"application/pdf","size":3}]' }),
      true,
    ],
    [
      "a required file field holding text that is no file",
      request({ fields: [field("a", { type: "file", required: true })] }),
      state({ a: "not json" }),
      false,
    ],
    ["an optional field left empty", request({ fields: [field("a")] }), state({ a: "" }), true],
  ])("confirm: %s", (_name, req, panel, enabled) => expect(canConfirm(req, panel)).toBe(enabled));

  it.each<[string, Record<string, unknown>, string]>([
    ["supplement", { kind: "supplement" }, "pending.request.submitSupplement"],
    ["form", { kind: "form" }, "pending.request.continue"],
    ["select", { kind: "select" }, "pending.request.nextStep"],
    ["multiselect", { kind: "multiselect" }, "pending.request.submitSelection"],
    ["confirm", { kind: "confirm" }, "common.confirm"],
    [
      "sub-session details",
      { payload: { action: "suggest_create_sub_session", stage: "fill_details" } },
      "pending.createSub.continue",
    ],
    [
      "sub-session at another stage",
      { kind: "confirm", payload: { action: "create_sub_session", stage: "confirm" } },
      "common.confirm",
    ],
  ])("confirm label for %s", (_name, fields, key) => expect(confirmLabelKey(request(fields))).toBe(key));

  it("initial choice: the payload's value under the selection key, else the first option for a select only", () => {
    const opts = [option("a"), option("b")];
    expect(
      initialPanelState(request({ kind: "select", options: opts, payload: { selection_key: "fmt", fmt: "b" } })).choice,
    ).toBe("b");
    expect(initialPanelState(request({ kind: "select", options: opts })).choice).toBe("a");
    expect(initialPanelState(request({ kind: "multiselect", options: opts })).choice).toBe("");
  });

  it("the note shows only when no field answers under its key", () => {
    expect(showsNote(request({ payload: { note_key: "n" } }))).toBe(true);
    expect(showsNote(request({ payload: { note_key: "n" }, fields: [field("n")] }))).toBe(false);
    expect(showsNote(request({}))).toBe(false);
  });

  it("a searchable select keeps options whose label or description contain the text", () => {
    const opts = [option("1", "Alpha", "first"), option("2", "Beta", "second ALPHA"), option("3", "Gamma", "")];
    expect(filterOptions(opts, "alpha").map((o) => o.value)).toEqual(["1", "2"]);
    expect(filterOptions(opts, "  ").map((o) => o.value)).toEqual(["1", "2", "3"]);
  });
});

describe("the approval card", () => {
  const approval = (fields: Record<string, unknown>) =>
    approvalRequestSchema.parse({ approval_id: "1", session_id: "a1", constraints: {}, ...fields });

  it.each([
    ["high", "approval.highRisk"],
    ["low", "approval.lowRisk"],
    ["", "approval.riskUnspecified"],
    ["extreme", "extreme"],
  ])("risk %j reads %s", (risk, label) => {
    const row = approvalRows(approval({ risk }), t).find((r) => r.labelKey === "approvalRequest.riskLevel");
    expect(row?.value).toBe(label);
  });

  it("shows only filled rows, joins lists with 、 and reads capability names out", () => {
    const rows = approvalRows(
      approval({
        tool: "update_meta",
        constraints: { resources: ["a", "b"], domain_allow: [] },
        preview: { detail: "sets selected_tool_ids and session_meta" },
      }),
      t,
    );
    expect(rows.map((r) => [r.labelKey, r.value])).toEqual([
      ["common.tools", "update_meta"],
      ["approvalRequest.riskLevel", "approval.mediumRisk"],
      ["approvalRequest.illustrate", "sets approval.toolCapability and approval.advancedConfig"],
      ["approvalRequest.resourceScope", "a、b"],
    ]);
  });

  it("summary: the intent, else the tool's sentence", () => {
    expect(approvalSummary(approval({ intent: "change selected_skill_ids" }), t)).toBe(
      "change approval.skillCapability",
    );
    expect(approvalSummary(approval({}), t)).toBe(
      'approval.summaryRequiresApproval {"toolName":"approval.toolExecution"}',
    );
  });
});

describe("dock sections and tone", () => {
  const base: DockInput = {
    notices: [],
    hasApproval: false,
    hasPending: false,
    attachments: [],
    plan: null,
    guidanceCount: 0,
  };
  const notice = (tone = "default", active = false, fading = false) => ({ tone, active, fading });

  it.each<[string, Partial<DockInput>, string[], "error" | "active" | "idle", boolean]>([
    ["nothing", {}, [], "idle", false],
    [
      "everything, top to bottom",
      {
        notices: [notice()],
        hasApproval: true,
        attachments: [{ processing_status: "partial" }],
        plan: { status: "done" },
        guidanceCount: 1,
      },
      ["notices", "requests", "attachments", "plan", "guidance"],
      "idle",
      false,
    ],
    ["a pending request alone", { hasPending: true }, ["requests"], "idle", false],
    ["an active notice", { notices: [notice("default", true)] }, ["notices"], "active", false],
    [
      "an error notice beats an active plan",
      { notices: [notice("error")], plan: { status: "active" } },
      ["notices", "plan"],
      "error",
      false,
    ],
    ["a failed attachment", { attachments: [{ processing_status: "too_large" }] }, ["attachments"], "error", false],
    [
      "an attachment in processing",
      { attachments: [{ processing_status: "processing" }] },
      ["attachments"],
      "active",
      false,
    ],
    ["a paused plan is active", { plan: { status: "paused" } }, ["plan"], "active", false],
    ["a failed plan", { plan: { status: "failed" } }, ["plan"], "error", false],
    ["a fading notice alone fades the dock", { notices: [notice("default", false, true)] }, ["notices"], "idle", true],
    [
      "a fading notice beside guidance does not",
      { notices: [notice("default", false, true)], guidanceCount: 2 },
      ["notices", "guidance"],
      "idle",
      false,
    ],
  ])("%s", (_name, input, sections, tone, fading) => {
    const full = { ...base, ...input };
    expect(dockSections(full)).toEqual(sections);
    expect(dockTone(full)).toBe(tone);
    expect(dockFading(full)).toBe(fading);
  });

  it("tasks are sorted by order, then by id", () => {
    const tasks = [
      { id: "b", order: 2 },
      { id: "c", order: 1 },
      { id: "a", order: 2 },
    ];
    expect(sortTasks(tasks).map((task) => task.id)).toEqual(["c", "a", "b"]);
  });
});

describe("attachment notices", () => {
  const rec = (file_id: string, processing_status: string, processing_error = "") =>
    ({ file_id, processing_status, processing_error, source_hash: "h", filename: file_id }) as never;

  it("a dismissed notice stays hidden until its status changes", () => {
    const failed = rec("f1", "failed", "bad file");
    const dismissed = new Set([attachmentNoticeKey(S, failed)]);
    expect(attachmentNotices(S, [failed, rec("f2", "done"), rec("f3", "pending")], dismissed)).toEqual([
      rec("f3", "pending"),
    ]);
    // reprocessing moves it on: the notice comes back
    expect(attachmentNotices(S, [rec("f1", "processing")], dismissed)).toHaveLength(1);
    expect(attachmentNoticeKey(S, failed)).toBe("a1|f1|h|failed|bad file");
  });

  it.each<[string, string[], boolean, string, number]>([
    ["any processing", ["pending", "failed", "processing"], false, "sessions.attachments.activeCount", 2],
    ["none processing, reloading", ["failed"], true, "sessions.attachments.refreshing", 1],
    ["none processing", ["failed", "too_large"], false, "sessions.attachments.attachmentCount", 2],
  ])("count: %s", (_name, statuses, refreshing, key, count) => {
    expect(
      attachmentCountLabel(
        statuses.map((s) => ({ processing_status: s as never })),
        refreshing,
      ),
    ).toEqual({ key, count });
  });

  it.each<[string, string | null, Record<string, string[]>]>([
    ["nothing stored", null, {}],
    ["not JSON", "{", {}],
    ["another user's", JSON.stringify({ principalID: "u2", version: 1, value: { a1: ["k"] } }), {}],
    ["another version", JSON.stringify({ principalID: "u1", version: 2, value: { a1: ["k"] } }), {}],
    ["a value that is a list", JSON.stringify({ principalID: "u1", version: 1, value: ["k"] }), {}],
    [
      "non-array entries dropped, non-string keys dropped",
      JSON.stringify({ principalID: "u1", version: 1, value: { a1: ["k", 3, null, "j"], b2: "k" } }),
      { a1: ["k", "j"] },
    ],
  ])("stored dismissals: %s", (_name, text, expected) => expect(parseDismissed(text, "u1")).toEqual(expected));

  it("keeps the last 64 per session and reads back what it writes", () => {
    let value = {};
    for (let i = 0; i < DISMISSED_PER_SESSION + 6; i += 1) value = withDismissed(value, "a1", `k${i}`);
    value = withDismissed(value, "a1", "k10");
    const back = parseDismissed(dismissedText("u1", value), "u1");
    expect(back.a1).toHaveLength(DISMISSED_PER_SESSION);
    expect(back.a1[0]).toBe("k6");
    expect(back.a1.at(-1)).toBe("k10");
  });
});

describe("dock actions", () => {
  const setup = (fail: Partial<Record<"message" | "interrupt" | "guidance", Error>> = {}) => {
    const store = createSessionRuntimeStore({ translate: t });
    const replied: (string | null)[] = [];
    const interrupting = new Set<string>();
    let target = "";
    const channel = {
      sendChatMessage: vi.fn(async () => {
        if (fail.message) throw fail.message;
        return "cm1";
      }),
      sendChatInterrupt: vi.fn(async () => {
        if (fail.interrupt) throw fail.interrupt;
      }),
      sendChatDeleteGuidance: vi.fn(async () => {
        if (fail.guidance) throw fail.guidance;
      }),
    };
    const deps: DockDeps = {
      store,
      channel,
      t,
      controller: {
        rememberReplied: (_id, req) => replied.push(req ? req.summary : null),
        setSupplementTarget: (id) => (target = id),
        setInterrupting: (id, on) => (on ? interrupting.add(id) : interrupting.delete(id)),
        getState: () => ({ interrupting }),
      },
    };
    return { store, channel, deps, replied, interrupting, target: () => target };
  };
  const req = request({ summary: "Q", fields: [field("a")] });
  const messages = (store: ReturnType<typeof createSessionRuntimeStore>) =>
    (store.getState().statusNoticesBySession[S] ?? []).map((n) => [n.tone, n.message]);

  it("an answer remembers the request, marks the session busy and sends the text", async () => {
    const { store, channel, deps, replied } = setup();
    expect(await answerPending(S, req, { action: "confirm", values: { a: "abc" } }, false, deps)).toBe(true);
    expect(channel.sendChatMessage).toHaveBeenCalledWith(S, "abc");
    expect(replied).toEqual(["Q"]);
    expect(store.getState().processingSessions[S]).toBe(true);
    expect(messages(store)).toEqual([["default", "sessions.notice.confirmSubmitted"]]);
  });

  it("a failed answer forgets the request, clears busy and shows the error until the next run", async () => {
    const { store, deps, replied } = setup({ message: new Error("socket closed") });
    expect(await answerPending(S, req, { action: "cancel" }, false, deps)).toBe(false);
    expect(replied).toEqual(["Q", null]);
    expect(store.getState().processingSessions[S]).toBeFalsy();
    expect(messages(store)).toContainEqual(["error", "socket closed"]);
  });

  it("while compressing nothing is sent and the frozen notice shows", async () => {
    const { store, channel, deps } = setup();
    expect(await answerPending(S, req, { action: "cancel" }, true, deps)).toBe(false);
    await deleteQueuedGuidance(S, "g1", true, deps);
    await requestSupplement(S, true, deps);
    expect(channel.sendChatMessage).not.toHaveBeenCalled();
    expect(channel.sendChatDeleteGuidance).not.toHaveBeenCalled();
    expect(channel.sendChatInterrupt).not.toHaveBeenCalled();
    expect(messages(store)[0]).toEqual(["default", "sessions.commands.frozen"]);
  });

  it("supplementing stops the run once; a failed stop clears the target and says so", async () => {
    const ok = setup();
    await requestSupplement(S, false, ok.deps);
    await requestSupplement(S, false, ok.deps);
    expect(ok.channel.sendChatInterrupt).toHaveBeenCalledTimes(1);
    expect(ok.target()).toBe(S);
    const bad = setup({ interrupt: new Error("x") });
    await requestSupplement(S, false, bad.deps);
    expect(bad.target()).toBe("");
    expect(bad.interrupting.size).toBe(0);
    expect(messages(bad.store)).toContainEqual(["error", "sessions.notice.supplementInterruptFailed"]);
  });

  it("deleting guidance removes it at once and restores the list when the send fails", async () => {
    const items = [
      { id: "g1", client_message_id: "c1", text: "one" },
      { id: "g2", client_message_id: "c2", text: "two" },
    ];
    const ok = setup();
    ok.store.setQueuedGuidance(S, items);
    await deleteQueuedGuidance(S, "g1", false, ok.deps);
    expect(ok.store.getState().queuedGuidanceBySession[S]?.map((g) => g.id)).toEqual(["g2"]);
    expect(ok.channel.sendChatDeleteGuidance).toHaveBeenCalledWith(S, "g1");
    const bad = setup({ guidance: new Error("x") });
    bad.store.setQueuedGuidance(S, items);
    await deleteQueuedGuidance(S, "g1", false, bad.deps);
    expect(bad.store.getState().queuedGuidanceBySession[S]?.map((g) => g.id)).toEqual(["g1", "g2"]);
    expect(messages(bad.store)).toContainEqual(["error", "sessions.notice.deleteGuidanceFailed"]);
  });
});
