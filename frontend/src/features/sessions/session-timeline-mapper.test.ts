import { describe, expect, it } from "vitest";
import type { ChatToolCallEvent } from "./channel-protocol";
import {
  compareMessageIds,
  compareMessageIdsStrict,
  mergeSessionMessagePage,
  mergeSessionMessages,
  readSessionMessage,
  type SessionMessage,
} from "./session-message";
import { normalisePreviewPath, previewPaths } from "./session-preview-path";
import {
  applyHistoryBatch,
  clearEmptyRuntimeAssistantTurns,
  clearRuntimeAssistantTurns,
  createHistoryTimeline,
  formatMetaTime,
  localUserNode,
  mapHistoryNodes,
  mergeLiveNodes,
  upsertLocalUserNode,
  upsertRuntimeAssistantTurn,
  upsertRuntimeToolNode,
  visibleNodes,
  type AssistantTurnNode,
  type TimelineNode,
  type ToolMessageNode,
} from "./session-timeline-mapper";
import { mid, sid } from "./test-support/ids";

const en: Record<string, string> = {
  "sessions.tool.fallbackRunning": "Tool {{toolName}} is running.",
  "sessions.tool.fallbackDone": "Tool {{toolName}} completed.",
  "sessions.tool.execution": "Tool execution",
  "sessions.message.emptyText": "This message has no displayable text content.",
  "sessions.message.thinkingTitle": "Thinking",
  "sessions.message.message": "Message",
  "sessions.toolbar.toolCalls": "tool",
};
const t = (key: string, options?: Record<string, unknown>) =>
  (en[key] ?? key).replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(options?.[name] ?? ""));

function msg(raw: Record<string, unknown>): SessionMessage {
  const message = readSessionMessage({ session_id: sid("s1"), ...raw });
  if (!message) throw new Error(`bad fixture ${JSON.stringify(raw)}`);
  return message;
}

const user = (id: string, text = `question ${id}`, extra: Record<string, unknown> = {}) =>
  msg({ id, role: "user", content: text, ...extra });
const answer = (id: string, text = `answer ${id}`) => msg({ id, role: "assistant", content: text });
const usage = { prompt_tokens: 10, completion_tokens: 5, total_tokens: 15 };
/** An assistant message that only carries tool calls (and an empty reasoning part). */
const carrier = (id: string, callIds: string[]) =>
  msg({
    id,
    role: "assistant",
    usage,
    content: [
      { type: "reasoning", reasoning: { text: "", summary: " " } },
      ...callIds.map((callId) => ({ type: "tool_call", tool_call: { id: callId, function: { name: "read_file" } } })),
    ],
  });
const toolResult = (id: string, callId: string, output = `out ${id}`) =>
  msg({
    id,
    role: "TOOL",
    name: " read_file ",
    tool_input_preview: '{"path":"./docs/a%20b.md"}',
    content: [{ type: "tool_result", tool_result: { content: output, tool_call_id: callId } }],
  });

const ids = (nodes: Iterable<TimelineNode>) => [...nodes].map((node) => node.id);

describe("message ids", () => {
  it.each([
    ["ff", "100", -1],
    ["100", "ff", 1],
    [" FF ", "ff", 0],
    ["0a", "a", 0],
    ["9", "10", -1],
    ["1234567890abcdef1234567890", "1234567890abcdef123456789", 1],
    ["apple", "banana", -1],
    ["zz", "1", 1],
  ])("orders %s against %s as %d", (a, b, expected) => {
    expect(Math.sign(compareMessageIds(a, b))).toBe(expected);
  });

  it("tells apart ids of equal value but different spelling in the strict order", () => {
    expect(compareMessageIdsStrict("0a", "a")).not.toBe(0);
    expect(Math.sign(compareMessageIdsStrict("0a", "a"))).toBe(-Math.sign(compareMessageIdsStrict("a", "0a")));
  });
});

describe("session message record", () => {
  it("normalises content and derives reasoning and tool call id", () => {
    const message = msg({
      id: "1",
      role: "assistant",
      created_at: "1700000000000",
      unknown_key: true,
      content: [
        { type: "reasoning", reasoning: { text: "", summary: "sum" } },
        { type: "text", text: "a" },
        { type: "text", text: "" },
        { type: "tool_result", tool_result: { content: "b", tool_call_id: "c1" } },
        { type: "tool_result", tool_result: { content: "", tool_call_id: "c2" } },
      ],
    });
    expect(message.content.text).toBe("a\nb");
    expect(message.reasoning_content).toBe("sum");
    expect(message.tool_call_id).toBe("c1");
    expect(message.created_at).toBe(1_700_000_000_000);
    expect(message).not.toHaveProperty("unknown_key");
    expect(msg({ id: "2", role: "user", content: "" }).content).toEqual({ parts: [], text: "" });
    expect(msg({ id: "3", role: "user", content: null }).content).toEqual({ parts: [], text: "" });
    expect(readSessionMessage({ id: "4" })).toBeNull();
  });
});

describe("merging messages", () => {
  const stored = [user("1"), answer("2"), user("a")];

  it("returns the very same list when nothing changed", () => {
    expect(mergeSessionMessages(stored, [])).toBe(stored);
    expect(mergeSessionMessages(stored, [stored[1], stored[0]])).toBe(stored);
  });

  it.each([
    ["appends newer messages", [answer("b"), user("c")], ["1", "2", "a", "b", "c"]],
    ["inserts in id order", [user("3"), user("0")], ["0", "1", "2", "3", "a"]],
    ["keeps the last incoming per id", [answer("2", "x"), answer("2", "y")], ["1", "2", "a"]],
  ])("%s", (_, incoming, expected) => {
    const merged = mergeSessionMessages(stored, incoming);
    expect(merged.map((m) => m.id)).toEqual(expected);
    expect(merged).not.toBe(stored);
  });

  it("replaces a stored message by the incoming one with the same id", () => {
    const merged = mergeSessionMessages(stored, [answer("2", "x"), answer("2", "y")]);
    expect(merged[1].content.text).toBe("y");
    expect(merged[0]).toBe(stored[0]);
  });

  it("keeps the largest of old total, new total and merged length", () => {
    const page = { list: stored, total: 10 };
    expect(mergeSessionMessagePage(page, [])).toBe(page);
    expect(mergeSessionMessagePage(page, [user("b")], 4).total).toBe(10);
    expect(mergeSessionMessagePage({ list: stored, total: 1 }, [user("b")], 2).total).toBe(4);
  });
});

describe("mapping history", () => {
  it("hides tool-call-only assistant messages and shows their usage on the last matching tool result", () => {
    const messages = [
      user("1"),
      carrier("2", ["c1", "c2"]),
      toolResult("3", "c1"),
      toolResult("4", "c2"),
      toolResult("5", "other"),
      user("6"),
      toolResult("7", "c1"),
    ];
    const nodes = mapHistoryNodes(messages, [], t);
    expect(ids(nodes)).toEqual(["user:1", "tool:3", "tool:4", "tool:5", "user:6", "tool:7"]);
    const usageOf = (id: string) => (nodes.find((n) => n.id === id) as ToolMessageNode).modelUsage;
    expect(usageOf("tool:4")).toMatchObject(usage);
    expect([usageOf("tool:3"), usageOf("tool:5"), usageOf("tool:7")]).toEqual([null, null, null]);
    const tool = nodes[1] as ToolMessageNode;
    expect(tool).toMatchObject({
      internalToolId: "read_file",
      status: "done",
      outputPreview: "out 3",
      previewPaths: [{ path: "docs/a b.md", label: "path", source: "input" }],
    });
  });

  it.each<[string, Record<string, unknown>, Array<[string, string, boolean?]>]>([
    [
      "reasoning without text",
      { content: [{ type: "reasoning", reasoning: { text: "hmm" } }] },
      [["thinking", "hmm", true]],
    ],
    ["empty content", { content: "" }, [["final_message", "This message has no displayable text content."]]],
    [
      "rich parts without text",
      { content: [{ type: "image_url", image_url: { url: "x" } }] },
      [["final_message", "sessions.message.richContentSummary"]],
    ],
    [
      "reasoning and text",
      {
        content: [
          { type: "reasoning", reasoning: { text: "r" } },
          { type: "text", text: "t" },
        ],
      },
      [
        ["thinking", "r", true],
        ["final_message", "t"],
      ],
    ],
  ])("maps an assistant message with %s", (_, raw, blocks) => {
    const [node] = mapHistoryNodes([msg({ id: "9", role: "assistant", ...raw })], [], t) as AssistantTurnNode[];
    expect(node.label).toBe("Orvane");
    expect(node.blocks.map((b) => [b.kind, b.body, ...(b.kind === "thinking" ? [b.defaultCollapsed] : [])])).toEqual(
      blocks,
    );
  });

  it.each([
    [240, false],
    [241, true],
  ])("starts a tool output of %d characters collapsed: %s", (length, collapsed) => {
    const [node] = mapHistoryNodes([toolResult("1", "c", "x".repeat(length))], [], t) as ToolMessageNode[];
    expect(node.defaultCollapsed).toBe(collapsed);
  });

  it("labels user messages by kind and writes the local time in the meta label", () => {
    const created = new Date(2024, 0, 2, 3, 4, 5).getTime();
    const nodes = mapHistoryNodes(
      [
        msg({ id: "", role: "user", content: "tmp" }),
        user("1", "hi", { created_at: created }),
        user("2", "  ", { name: "session.notification" }),
      ],
      [],
      t,
    );
    expect(nodes.map((n) => [n.id, (n as { label: string }).label, (n as { body: string }).body, n.metaLabel])).toEqual(
      [
        ["user:0", "sessions.message.userLabel", "tmp", "sessions.message.temporaryMessage"],
        ["user:1", "sessions.message.userLabel", "hi", "Message · 2024-01-02 03:04:05"],
        ["user:2", "sessions.message.notificationLabel", "", "Message"],
      ],
    );
    expect(formatMetaTime(created)).toBe("2024-01-02 03:04:05");
  });

  it("reuses node objects built from the same message objects", () => {
    const messages = [user("1"), answer("2"), toolResult("3", "c")];
    const first = mapHistoryNodes(messages, [], t);
    const second = mapHistoryNodes([messages[0], answer("2", "changed"), messages[2]], first, t);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
    expect(second[2]).toBe(first[2]);
  });
});

describe("applying a batch to the history", () => {
  const base = [user("10"), carrier("11", ["c1"]), toolResult("12", "c1"), answer("13"), user("20"), answer("21")];

  it.each<[string, SessionMessage[]]>([
    ["appended messages", [user("30"), answer("31")]],
    ["a replaced answer", [answer("13", "edited")]],
    ["a tool result joining a usage group", [toolResult("12a", "c1")]],
    ["an assistant message splitting a usage group", [answer("11a"), toolResult("11b", "c1")]],
    ["a message before everything", [user("1")]],
    ["a message without id", [msg({ id: "", role: "user", content: "x" })]],
  ])("gives the same nodes as a full mapping for %s, reusing untouched nodes", (_, batch) => {
    const timeline = createHistoryTimeline(base, t);
    const next = applyHistoryBatch(timeline, batch, t);
    const full = mapHistoryNodes(next.messages.toArray(), [], t);
    expect(next.nodes.toArray()).toEqual(full);
    const touched = new Set(batch.map((m) => m.id));
    const before = new Map(timeline.nodes.toArray().map((n) => [n.id, n]));
    for (const node of next.nodes) {
      if (!touched.has(node.rawMessage.id) && node.kind !== "tool_message") expect(node).toBe(before.get(node.id));
    }
  });

  it("returns the same timeline for a batch of messages it already holds", () => {
    const timeline = createHistoryTimeline(base, t);
    expect(applyHistoryBatch(timeline, [base[3], base[0]], t)).toBe(timeline);
  });
});

const toolEvent = (over: Partial<ChatToolCallEvent>): ChatToolCallEvent => ({
  type: "chat_tool_call",
  errorMessage: "",
  inputPreview: "",
  messageId: mid("50"),
  modelUsage: null,
  outputPreview: "",
  refreshPlanState: false,
  refreshSessionList: false,
  sessionId: sid("s1"),
  status: "running",
  toolCallId: "call-1",
  toolName: "search",
  ...over,
});

describe("runtime nodes", () => {
  it("writes a fallback text for a running tool without previews", () => {
    const [node] = upsertRuntimeToolNode([], sid("s1"), toolEvent({ messageId: mid("a:b") }), t) as ToolMessageNode[];
    expect(node.id).toBe("tool_message_a_b");
    expect(node.rawMessage.content.text).toBe("input\nTool search is running.");
    expect(node).toMatchObject({ source: "runtime", status: "running", internalToolId: "search", outputPreview: "" });
  });

  it("replaces the earlier node when a later event for the same call has a new message id", () => {
    let list = upsertRuntimeToolNode([], sid("s1"), toolEvent({ inputPreview: '{"q":1}' }), t);
    list = upsertRuntimeToolNode(
      list,
      sid("s1"),
      toolEvent({ messageId: mid("51"), status: "done", outputPreview: "found" }),
      t,
    );
    expect(list).toHaveLength(1);
    const node = list[0] as ToolMessageNode;
    expect(node).toMatchObject({
      id: "tool_message_50",
      status: "done",
      inputPreview: '{"q":1}',
      outputPreview: "found",
    });
    expect(node.rawMessage.id).toBe("51");
    expect(node.rawMessage.content.text).toBe('input\n{"q":1}\n\noutput\nfound');
    // the same event again changes nothing
    expect(
      upsertRuntimeToolNode(
        list,
        sid("s1"),
        toolEvent({ messageId: mid("51"), status: "done", outputPreview: "found" }),
        t,
      ),
    ).toBe(list);
  });

  it("keeps the error only while the call failed or waits", () => {
    let list = upsertRuntimeToolNode(
      [],
      sid("s1"),
      toolEvent({ status: "waiting_approval", errorMessage: "needs approval" }),
      t,
    );
    expect((list[0] as ToolMessageNode).errorMessage).toBe("needs approval");
    list = upsertRuntimeToolNode(list, sid("s1"), toolEvent({ status: "running" }), t);
    expect((list[0] as ToolMessageNode).errorMessage).toBe("");
  });

  it.each<[string, string, string, Array<[string, string, string]>, string]>([
    ["no text yet", "", "", [["thinking", "", "streaming"]], "pending"],
    ["reasoning only", "", "weighing", [["thinking", "weighing", "streaming"]], "streaming"],
    [
      "reasoning and text",
      "Hello",
      "weighing",
      [
        ["thinking", "weighing", "done"],
        ["final_message", "Hello", ""],
      ],
      "streaming",
    ],
    ["only blanks", "  ", "", [["final_message", "This message has no displayable text content.", ""]], "streaming"],
  ])("builds a live answer turn from a chunk with %s", (_, text, reasoningContent, blocks, status) => {
    const [node] = upsertRuntimeAssistantTurn(
      [],
      sid("s1"),
      { messageId: mid("60"), text, reasoningContent },
      t,
    ) as AssistantTurnNode[];
    expect(node.blocks.map((b) => [b.kind, b.body, b.kind === "thinking" ? b.status : ""])).toEqual(blocks);
    expect(node.runtimeStatus).toBe(status);
  });

  it("keeps the live turn for an unchanged chunk and its creation time for a changed one", () => {
    const first = upsertRuntimeAssistantTurn(
      [],
      sid("s1"),
      { messageId: mid("60"), text: "He", reasoningContent: "" },
      t,
    );
    expect(
      upsertRuntimeAssistantTurn(first, sid("s1"), { messageId: mid("60"), text: "He", reasoningContent: "" }, t),
    ).toBe(first);
    const second = upsertRuntimeAssistantTurn(
      first,
      sid("s1"),
      { messageId: mid("60"), text: "Hello", reasoningContent: "" },
      t,
    );
    expect(second).toHaveLength(1);
    expect(second[0].rawMessage.created_at).toBe(first[0].rawMessage.created_at);
    expect(clearEmptyRuntimeAssistantTurns(second)).toBe(second);
    expect(
      clearEmptyRuntimeAssistantTurns(
        upsertRuntimeAssistantTurn([], sid("s1"), { messageId: mid("61"), text: "", reasoningContent: "" }, t),
      ),
    ).toEqual([]);
    expect(clearRuntimeAssistantTurns(second, "other")).toBe(second);
    expect(clearRuntimeAssistantTurns(second, "60")).toEqual([]);
  });

  it("drops the local echo once the history holds a user message with its client message id", () => {
    const echo = localUserNode({ ...user("ff0", "hello"), client_message_id: "cm-1", session_id: sid("s1") }, t)!;
    const runtime = upsertLocalUserNode([], echo);
    let history = createHistoryTimeline([user("10"), answer("11")], t);
    expect(ids(mergeLiveNodes(history, runtime))).toEqual(["user:10", "assistant:11", "user:ff0"]);
    history = applyHistoryBatch(history, [user("12", "hello", { client_message_id: " cm-1 " })], t);
    expect(ids(mergeLiveNodes(history, runtime))).toEqual(["user:10", "assistant:11", "user:12"]);
  });

  it("sorts live nodes into the history and leaves out hidden ones", () => {
    const history = createHistoryTimeline([user("10"), answer("30")], t);
    const runtime = upsertRuntimeToolNode([], sid("s1"), toolEvent({ messageId: mid("20") }), t);
    expect(mergeLiveNodes(history, [])).toBe(history.nodes);
    expect(ids(mergeLiveNodes(history, runtime))).toEqual(["user:10", "tool_message_20", "assistant:30"]);
    expect(ids(mergeLiveNodes(history, runtime, ["user:10"]))).toEqual(["tool_message_20", "assistant:30"]);
  });
});

describe("visible nodes", () => {
  const history = createHistoryTimeline([user("10")], t);
  const runningTool = upsertRuntimeToolNode([], sid("s1"), toolEvent({ messageId: mid("20") }), t);

  it("adds a thinking turn while hidden tools run and no answer streams", () => {
    const nodes = mergeLiveNodes(history, runningTool);
    expect(visibleNodes(nodes, true, sid("s1"), true, t)).toBe(nodes);
    expect(ids(visibleNodes(nodes, false, sid("s1"), true, t))).toEqual([
      "user:10",
      "runtime:hidden-tools-thinking:s1",
    ]);
    expect(ids(visibleNodes(nodes, false, sid("s1"), false, t))).toEqual(["user:10"]);
    const streaming = upsertRuntimeAssistantTurn(
      runningTool,
      sid("s1"),
      { messageId: mid("21"), text: "Hi", reasoningContent: "" },
      t,
    );
    expect(ids(visibleNodes(mergeLiveNodes(history, streaming), false, sid("s1"), true, t))).toEqual([
      "user:10",
      "assistant:21",
    ]);
  });
});

describe("preview paths", () => {
  it.each([
    ["./docs/a%20b.md", "docs/a b.md"],
    ["dir\\sub\\file.txt", "dir/sub/file.txt"],
    ["docs/", ""],
    ["../x.md", ""],
    ["/etc/x.md", ""],
    ["dir/file", ""],
    ["a/./b.md", ""],
    ["a//b.md", ""],
    ["%E0%A4%A.md", ""],
    ["http://host/x.md", ""],
    ["a.md?x=1", ""],
    ["$HOME/a.md", ""],
  ])("normalises %s to %j", (input, expected) => {
    expect(normalisePreviewPath(input)).toBe(expected);
  });

  it("takes artifacts first, then input keys, skipping duplicates and refused paths", () => {
    const observation = {
      ui_payload: {
        artifacts: [
          { kind: "file", payload: JSON.stringify({ uri: "out/report.md" }) },
          { kind: "file", payload: { uri: "../bad.md" } },
          { kind: "link", payload: { uri: "x/y.md" } },
          "out/string.md",
        ],
      },
    } as never;
    const input = JSON.stringify({ output_path: "./out/report.md", source_path: "src/a.ts", path: 3 });
    expect(previewPaths(input, observation, "File")).toEqual([
      { path: "out/report.md", label: "File", source: "artifact" },
      { path: "src/a.ts", label: "source_path", source: "input" },
    ]);
  });
});
