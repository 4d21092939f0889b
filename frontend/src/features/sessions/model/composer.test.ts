import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import type { ApprovalRequest } from "../channel-protocol";
import { createSessionRuntimeStore } from "../workspace-store";
import {
  checkLocalFile,
  commandSuggestions,
  copyableFileReference,
  formatFileSize,
  isDisabledCommand,
  offeredCommands,
  parseMention,
  stripFileReferences,
  typedApprovalDecision,
  type UploadCapability,
} from "./composer-rules";
import { createSubmitter, echoMessageId, type SubmitDeps } from "./composer-submit";
import { createMessageCache } from "./message-cache";
import { sessionRecordSchema, type SessionRecord } from "./session-record";
import { WorkspaceController } from "./workspace-controller";
import { sid } from "../test-support/ids";

const t = (key: string, params?: Record<string, unknown>) => (params ? `${key} ${JSON.stringify(params)}` : key);
const record = (fields: Record<string, unknown>): SessionRecord =>
  sessionRecordSchema.parse({ id: "a1", session_type: "main", can_delete: false, ...fields });

const capabilities: UploadCapability[] = [
  { kind: "text", extensions: [".md", ".txt"], media_types: ["text/markdown", "text/plain"], max_source_bytes: 1000 },
  { kind: "pdf", extensions: [".pdf"], media_types: ["application/pdf"], max_source_bytes: 5000 },
];

describe("composer rules", () => {
  it.each<[string, { name: string; type: string; size: number }, string | null]>([
    ["a .md file reported as text/markdown", { name: "a.md", type: "text/markdown", size: 10 }, null],
    [
      "an .exe file",
      { name: "setup.exe", type: "application/x-msdownload", size: 10 },
      "sessions.attachments.unsupportedFormat",
    ],
    ["a file without extension reported as text/plain", { name: "README", type: "text/plain", size: 10 }, null],
    [
      "a .txt file reported as application/pdf",
      { name: "a.txt", type: "application/pdf", size: 10 },
      "sessions.attachments.unsupportedFormat",
    ],
    [
      "a file over its format's limit",
      { name: "big.md", type: "", size: 1001 },
      "sessions.attachments.sizeLimitExceeded",
    ],
    ["an unknown media type on a text extension", { name: "a.md", type: "application/x-thing", size: 5 }, null],
  ])("checks %s", (_, file, key) => {
    const check = checkLocalFile(file, capabilities);
    expect(check.ok ? null : check.key).toBe(key);
  });

  it("names every extension in upper case when refusing a format", () => {
    const check = checkLocalFile({ name: "x.exe", type: "", size: 1 }, capabilities);
    expect(check.ok ? null : check.params.label).toBe(".MD, .TXT, .PDF");
  });

  it.each([
    [1023, "1023 B"],
    [10035, "9.8 KB"],
    [10240, "10 KB"],
    [1.5 * 1024 * 1024, "1.5 MB"],
    [12 * 1024 * 1024, "12 MB"],
  ])("shows %i bytes as %s", (bytes, text) => expect(formatFileSize(bytes)).toBe(text));

  it("offers the commands a session allows and lists those a draft starts", () => {
    const main = offeredCommands(record({}), false);
    expect(main).toEqual(["/clear-history", "/refresh_messages", "/compress"]);
    expect(offeredCommands(record({ session_type: "sub", can_delete: true }), true)).toEqual([
      "/delete",
      "/refresh_messages",
    ]);
    expect(commandSuggestions("/", main)).toEqual(main);
    expect(commandSuggestions("  /C", main)).toEqual(["/clear-history", "/compress"]);
    expect(commandSuggestions("hello /c", main)).toEqual([]);
    expect(isDisabledCommand("/DELETE", main)).toBe(true);
    expect(isDisabledCommand("/delete it", main)).toBe(false);
  });

  it.each<[string, { sessionId: string; content: string } | null]>([
    ["@{session:ABC123}", { sessionId: "abc123", content: "" }],
    ["  @{session: a1 } /compress ", { sessionId: "a1", content: "/compress" }],
    ["@{session:offline-main} hi", null],
    ["hi @{session:a1}", null],
  ])("reads the mention in %j", (draft, mention) => expect(parseMention(draft)).toEqual(mention));

  it.each<[string, string, "approve" | "reject" | null]>([
    ["@{approval:AB12}", "@{approval:ab12} approve", "approve"],
    ["@{approval:AB12}", "@{APPROVAL:AB12} 不同意", "reject"],
    ["@{approval:AB12}", "approve", null],
    ["", "  Agree\nmore text", "approve"],
    ["", "please approve", null],
  ])("with reference %j reads %j as %s", (ref, content, decision) => {
    expect(typedApprovalDecision(content, { approval_ref: ref } as ApprovalRequest)).toBe(decision);
  });

  it("removes references and the links around them, and escapes names when copying one", () => {
    expect(stripFileReferences("see [a b](#{file:1a})  and #{FILE:2b} \n  now")).toBe("see and\nnow");
    expect(copyableFileReference("a[1]\\b", "1a")).toBe("[a\\[1\\]\\\\b](#{file:1a})");
  });

  it("places a local echo right after the last known message", () => {
    expect(echoMessageId("ff")).toBe("100");
    expect(echoMessageId("")).toBe("1");
    expect(echoMessageId("not-hex")).toBe("1");
  });
});

function submitSetup(options: { status?: string; send?: () => Promise<string> } = {}) {
  const store = createSessionRuntimeStore({ translate: t });
  const messages = createMessageCache(new QueryClient(), t);
  const channel = {
    sendChatMessage: vi.fn((_sessionId: string, _content: unknown) =>
      (options.send ?? (() => Promise.resolve("cm-1")))(),
    ),
    sendChatControlMessage: vi.fn((_sessionId: string, _content: unknown) => Promise.resolve()),
  };
  const controller = new WorkspaceController({
    channel: {
      start: () => Promise.resolve(),
      stop: () => {},
      subscribe: () => () => {},
      sendSessionSyncRequest: () => Promise.resolve(),
    },
    store,
    messages,
    t,
    refreshSessionLists: () => {},
    refreshPlanState: () => {},
    recordStatus: () => "",
    parentSessionId: () => sid(""),
    focusComposer: () => {},
  });
  let clock = 10_000;
  const sessions = [
    record({ last_message_id: "ff", status: options.status ?? "idle" }),
    record({ id: "b2", session_type: "sub", can_delete: true }),
  ];
  const deps: SubmitDeps = {
    channel,
    store,
    controller,
    t,
    english: true,
    now: () => clock,
    selectedSessionId: sid("a1"),
    sessions: () => sessions,
    reloadSessions: () => Promise.resolve(sessions),
    openSession: vi.fn(),
    resolveReferences: () => Promise.resolve([]),
    runCommand: vi.fn((_sessionId: string, command: string) =>
      Promise.resolve(
        command === "/clear-history"
          ? { kind: "clear-history", outcome: "history_cleared" }
          : { kind: "compress", outcome: "context_compressed" },
      ),
    ),
    afterCommand: () => Promise.resolve(sessions),
    reloadAttachments: vi.fn(),
    cachedMessageIds: () => [],
  };
  const submit = createSubmitter();
  return {
    store,
    channel,
    deps,
    submit: (text: string) => submit({ text, attachments: [] }, deps),
    advance: (ms: number) => (clock += ms),
  };
}

describe("submitting a draft", () => {
  it("sends a message with a local echo placed after the last message, and marks the session processing", async () => {
    const env = submitSetup();
    expect(await env.submit("hello")).toEqual({ sent: true });
    expect(env.channel.sendChatMessage).toHaveBeenCalledWith("a1", "hello");
    const [echo] = env.store.getState().localTimelineNodesBySession.a1!;
    expect(echo).toMatchObject({ kind: "user_message", source: "runtime", body: "hello" });
    expect(echo.rawMessage).toMatchObject({ id: "100", client_message_id: "cm-1" });
    expect(env.store.getState().processingSessions.a1).toBe(true);
  });

  it("sends once for two submits within 650 ms", async () => {
    const env = submitSetup();
    await env.submit("one");
    env.advance(649);
    expect((await env.submit("two")).sent).toBe(false);
    env.advance(1);
    await env.submit("three");
    expect(env.channel.sendChatMessage.mock.calls.map((call) => call[1])).toEqual(["one", "three"]);
  });

  it("queues the text as guidance while the agent runs, without a local echo", async () => {
    const env = submitSetup({ status: "running" });
    await env.submit("also this");
    expect(env.store.getState().queuedGuidanceBySession.a1?.map((g) => g.text)).toEqual(["also this"]);
    expect(env.store.getState().localTimelineNodesBySession.a1).toBeUndefined();
  });

  it("keeps the draft and leaves nothing queued or marked when the send fails (offline)", async () => {
    const env = submitSetup({
      status: "running",
      send: () => Promise.reject(new Error("WebSocket is currently unavailable")),
    });
    const outcome = await env.submit("lost?");
    expect(outcome).toMatchObject({ sent: false, error: "WebSocket is currently unavailable", text: "lost?" });
    expect(env.store.getState().queuedGuidanceBySession.a1).toBeUndefined();
    expect(env.store.getState().processingSessions.a1).toBeUndefined();
  });

  it.each<[string, string, string]>([
    ["/delete on the main session", "/delete", "sessions.notice.commandDeleteSubOnly"],
    ["/refresh_messages", "/refresh_messages", "sessions.notice.refreshSessionMessages"],
    ["/compress", "/compress", ""],
    ["/clear-history", "/clear-history", ""],
  ])("runs %s", async (_, command, noticeMessage) => {
    const env = submitSetup();
    await env.submit(command);
    const messages = (env.store.getState().statusNoticesBySession.a1 ?? []).map(
      (n) => n.message || n.chatNotice?.data.command_outcome,
    );
    if (noticeMessage) expect(messages).toContain(noticeMessage);
    else expect(messages).toContain(command === "/compress" ? "context_compressed" : "history_cleared");
    expect(env.channel.sendChatMessage).not.toHaveBeenCalled();
  });

  it("opens the mentioned session for a bare mention, and sends a mention with text as a message", async () => {
    const env = submitSetup();
    await env.submit("@{session:B2}");
    expect(env.deps.openSession).toHaveBeenCalledWith("b2");
    env.advance(1000);
    await env.submit("@{session:b2} please report");
    expect(env.channel.sendChatMessage).toHaveBeenCalledWith("a1", "@{session:b2} please report");
    expect(env.store.getState().processingSessions.a1).toBeUndefined();
  });

  it("answers an open approval typed as text with its reference", async () => {
    const env = submitSetup();
    env.store.setApprovalRequest("a1", {
      approval_id: "1",
      approval_ref: "@{approval:AB}",
      session_id: "a1",
    } as ApprovalRequest);
    await env.submit("@{approval:ab} reject");
    expect(env.channel.sendChatControlMessage).toHaveBeenCalledWith("a1", "@{approval:ab} reject");
    expect(env.store.getState().approvalRequestsBySession.a1).toBeUndefined();
  });
});
