// The scripted agent behind chat.message. Words in the message choose what a run does (see
// SCRIPTS and README.md "Scripted agent"); every run emits the frames a real one would:
// chat.runtime / session.runtime around it, chat.notice progress, chat.stream_chunk with the
// whole text so far, chat.tool_call updates, and stores its messages with growing ids.
import { randomBytes } from "node:crypto";
import type { RequestFrame } from "./sessions-requests.ts";
import { zeroUsage, type SessionsStore, type StoredMessage, type UsageRecord } from "./sessions-store.ts";

export type Emit = (type: string, payload: Record<string, unknown>) => void;

export interface GuidanceItem {
  id: string;
  client_message_id: string;
  text: string;
}

export type ScriptName =
  | "tools"
  | "cards"
  | "code"
  | "hostile"
  | "huge"
  | "approval"
  | "question"
  | "long"
  | "fail"
  | "compress"
  | "plan"
  | "artifact"
  | "answer";

/** Trigger words, checked in this order against the lower-cased message text. */
export const SCRIPTS: ReadonlyArray<{ name: ScriptName; words: string[] }> = [
  { name: "compress", words: ["/compress", "compress"] },
  { name: "approval", words: ["approval", "approve"] },
  { name: "question", words: ["question", "ask me"] },
  { name: "plan", words: ["plan"] },
  { name: "artifact", words: ["artifact"] },
  { name: "cards", words: ["cards", "every tool"] },
  { name: "hostile", words: ["hostile"] },
  { name: "huge", words: ["huge"] },
  { name: "code", words: ["code"] },
  { name: "tools", words: ["tool", "read file"] },
  { name: "long", words: ["long"] },
  { name: "fail", words: ["fail", "error"] },
];

export function chooseScript(text: string): ScriptName {
  const lower = text.toLowerCase();
  return SCRIPTS.find((script) => script.words.some((word) => lower.includes(word)))?.name ?? "answer";
}

/** The text of chat message content: a string, or the text parts of a part list. */
export function contentText(content: unknown): string {
  if (typeof content === "string") return content;
  if (!Array.isArray(content)) return "";
  return content
    .map((part) => (part && typeof part === "object" && (part as { type?: unknown }).type === "text" ? String((part as { text?: unknown }).text ?? "") : ""))
    .filter(Boolean)
    .join("\n");
}

class Interrupted extends Error {}

interface Waiter {
  kind: "approval" | "pending";
  frame: { type: string; payload: Record<string, unknown> };
  resolve: (answer: string) => void;
}

/** One run of the agent in one session; cancelled by an interrupt. */
export class AgentRun {
  cancelled = false;
  waiter: Waiter | null = null;
  assistantMessageId = "";
  private wake: (() => void) | null = null;

  constructor(readonly stepMs: number) {}

  async step(times = 1): Promise<void> {
    await new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, this.stepMs * times);
      this.wake = () => {
        clearTimeout(timer);
        resolve();
      };
    });
    this.wake = null;
    if (this.cancelled) throw new Interrupted();
  }

  async waitFor(kind: Waiter["kind"], frame: Waiter["frame"], emit: Emit): Promise<string> {
    emit(frame.type, frame.payload);
    const answer = await new Promise<string>((resolve) => {
      this.waiter = { kind, frame, resolve };
      this.wake = () => resolve("");
    });
    this.waiter = null;
    this.wake = null;
    if (this.cancelled) throw new Interrupted();
    return answer;
  }

  cancel(): void {
    this.cancelled = true;
    this.wake?.();
  }
}

const MODEL_NAME = "orvane-dev-model";
const CHUNK_CHARS = 14;

function usage(prompt: number, completion: number, toolCalls = 0): UsageRecord {
  return { ...zeroUsage(), prompt_tokens: prompt, completion_tokens: completion, total_tokens: prompt + completion, tool_call_count: toolCalls };
}

/** Splits text into streaming pieces of a few characters. */
export function chunksOf(text: string, size = CHUNK_CHARS): string[] {
  const pieces: string[] = [];
  for (let i = 0; i < text.length; i += size) pieces.push(text.slice(i, i + size));
  return pieces;
}

export class ScriptedAgent {
  constructor(
    private readonly store: SessionsStore,
    private readonly sessionId: string,
    private readonly emit: Emit,
    private readonly run: AgentRun,
  ) {}

  private notice(code: string, data: Record<string, unknown> = {}): void {
    this.emit("chat.notice", { code, data, session_id: this.sessionId });
  }

  private runtime(status: string, extra: Record<string, unknown> = {}): void {
    this.emit("chat.runtime", {
      assistant_message_id: this.run.assistantMessageId,
      refresh_plan_state: false,
      session_id: this.sessionId,
      status,
      ...extra,
    });
  }

  sessionRuntime(status: string, lastRoundStatus = ""): void {
    this.store.setStatus(this.sessionId, status, lastRoundStatus || undefined);
    this.emit("session.runtime", { last_round_status: lastRoundStatus, session_id: this.sessionId, status });
  }

  /** Streams reasoning then text (each chunk carries everything so far) and stores the answer. */
  private async stream(reasoning: string, text: string, tokens: number): Promise<StoredMessage> {
    const id = this.store.allocateMessageId();
    this.run.assistantMessageId = id;
    // The answer about to stream is announced before its first piece.
    this.runtime("running");
    let shownReasoning = "";
    let shownText = "";
    const send = () =>
      this.emit("chat.stream_chunk", { message_id: id, reasoning_content: shownReasoning, session_id: this.sessionId, text: shownText });
    try {
      for (const piece of chunksOf(reasoning)) {
        shownReasoning += piece;
        send();
        await this.run.step();
      }
      for (const piece of chunksOf(text)) {
        shownText += piece;
        send();
        await this.run.step();
      }
    } catch (error) {
      // an interrupted answer keeps what was streamed
      if (shownText || shownReasoning) this.storeAnswer(id, shownReasoning, shownText, tokens);
      throw error;
    }
    return this.storeAnswer(id, reasoning, text, tokens);
  }

  private storeAnswer(id: string, reasoning: string, text: string, tokens: number): StoredMessage {
    const parts: Record<string, unknown>[] = [];
    if (reasoning) parts.push({ type: "reasoning", reasoning: { text: reasoning } });
    if (text) parts.push({ type: "text", text });
    return this.store.append({ id, session_id: this.sessionId, role: "assistant", name: "", content: parts, usage: usage(tokens, Math.ceil(text.length / 4)) });
  }

  /** One tool call: pending, running, then done (or error), stored as a tool message. */
  private async toolCall(
    name: string,
    input: Record<string, unknown>,
    output: string,
    options: {
      status?: "done" | "error";
      refreshPlan?: boolean;
      artifact?: string;
      callId?: string;
      observation?: Record<string, unknown>;
    } = {},
  ): Promise<StoredMessage> {
    const callId = options.callId ?? `call_${randomBytes(4).toString("hex")}`;
    const id = this.store.allocateMessageId();
    const inputPreview = JSON.stringify(input);
    const base = {
      message_id: id,
      session_id: this.sessionId,
      tool_call_id: callId,
      tool_name: name,
      input_preview: inputPreview,
      refresh_plan_state: options.refreshPlan ?? false,
      refresh_session_list: false,
    };
    this.notice("tool_started", { tool_name: name });
    // Servers send null for what a call does not have yet.
    this.emit("chat.tool_call", { ...base, status: "pending", observation: null, model_usage: null });
    await this.run.step();
    this.emit("chat.tool_call", { ...base, status: "running", observation: null, model_usage: null });
    await this.run.step(2);
    const status = options.status ?? "done";
    const observation = options.observation ?? {
      observation_kind: "tool_result",
      status: status === "done" ? "success" : "failed",
      summary: output,
      ui_payload: options.artifact ? { artifacts: [{ kind: "file", payload: { uri: options.artifact } }] } : {},
    };
    this.emit("chat.tool_call", {
      ...base,
      status,
      output_preview: status === "done" ? output : "",
      error_message: status === "error" ? output : "",
      observation,
      model_usage: usage(180, 24, 1),
    });
    this.notice("tool_completed", { tool_name: name });
    return this.store.append({
      id,
      session_id: this.sessionId,
      role: "tool",
      name,
      tool_input_preview: inputPreview,
      content: [{ type: "tool_result", tool_result: { content: output, tool_call_id: callId, is_error: status === "error", observation } }],
    });
  }

  /** The assistant message that asked for tool calls (no text; its usage shows on the last result). */
  private storeToolCallRequest(calls: { id: string; name: string; input: Record<string, unknown> }[]): void {
    this.store.append({
      session_id: this.sessionId,
      role: "assistant",
      name: "",
      usage: usage(320, 40, calls.length),
      content: calls.map((call) => ({
        type: "tool_call",
        tool_call: { id: call.id, type: "function", function: { name: call.name, arguments: JSON.stringify(call.input) } },
      })),
    });
  }

  /** Runs the script chosen by the user's text. Returns the round's outcome. */
  async perform(userText: string, fileNames: string[] = []): Promise<"done" | "error" | "interrupted"> {
    const script = chooseScript(userText);
    this.run.assistantMessageId = "";
    this.runtime(script === "compress" ? "compressing" : "running");
    this.sessionRuntime(script === "compress" ? "compressing" : "running");
    try {
      if (script === "compress") {
        await this.compress();
        return "done";
      }
      this.notice("task_semantic_understanding");
      await this.run.step();
      this.notice("context_preparing");
      await this.run.step();
      this.notice("model_processing", { model_name: MODEL_NAME });
      switch (script) {
        case "tools":
          await this.tools(userText);
          break;
        case "approval":
          await this.approval();
          break;
        case "question":
          await this.question();
          break;
        case "plan":
          await this.plan();
          break;
        case "cards":
          await this.cards();
          break;
        case "artifact":
          await this.stream("", "I wrote the summary to `artifacts/summary.md` in this session's folder.", 120);
          break;
        case "code":
          await this.stream("The user wants code; show a few languages.", CODE_ANSWER, 520);
          break;
        case "hostile":
          await this.stream("", HOSTILE_ANSWER, 200);
          break;
        case "huge":
          await this.huge();
          break;
        case "long":
          await this.stream("This will take a while.", "Working through the long task step by step. ".repeat(12).trim(), 900);
          break;
        case "fail":
          await this.stream("", "Starting, but this round will fail", 100);
          this.notice("model_retry_scheduled", { retry_after_seconds: 1, retry_attempt: 1 });
          await this.run.step(2);
          this.emit("error", { code: "BRAIN_HANDLE_FAILED", message: "The scripted model failed on purpose.", session_id: this.sessionId });
          this.runtime("error");
          this.sessionRuntime("idle", "error");
          return "error";
        default:
          await this.stream(
            `The user wrote ${JSON.stringify(userText.slice(0, 80))}. A short answer will do.`,
            `You said: ${userText}\n\n${fileNames.length ? `Attached: ${fileNames.join(", ")}.\n\n` : ""}This is the development server's scripted agent. Mention "tool", "cards", "code", "approval", "question", "plan", "long", "fail", "hostile", "huge" or "compress" to see other behaviours.`,
            240,
          );
      }
      this.notice("final_response_ready");
      this.runtime("done");
      this.sessionRuntime("idle", "done");
      return "done";
    } catch (error) {
      if (!(error instanceof Interrupted)) throw error;
      this.runtime("interrupted");
      this.sessionRuntime("idle", "interrupted");
      return "interrupted";
    }
  }

  /** A round that only asks the user (an approval or a question) and then acknowledges the answer. */
  async performRequest(frame: RequestFrame): Promise<"done" | "interrupted"> {
    this.run.assistantMessageId = "";
    this.runtime("running");
    this.sessionRuntime("running");
    try {
      this.notice("model_processing", { model_name: MODEL_NAME });
      const answer = await this.waitForUser(frame.waitKind, { type: frame.type, payload: frame.payload });
      const rejected = frame.waitKind === "approval" && /reject|disagree|不同意/i.test(answer);
      const reply =
        frame.waitKind === "approval"
          ? rejected
            ? "Understood, nothing was sent."
            : "Approved: the report was sent."
          : `Received your answer:\n\n${answer}`;
      await this.stream("", reply, 120);
      this.notice("final_response_ready");
      this.runtime("done");
      this.sessionRuntime("idle", "done");
      return "done";
    } catch (error) {
      if (!(error instanceof Interrupted)) throw error;
      this.runtime("interrupted");
      this.sessionRuntime("idle", "interrupted");
      return "interrupted";
    }
  }

  /** Waits for the user's answer; once answered every window drops the request. */
  private async waitForUser(kind: Waiter["kind"], frame: Waiter["frame"]): Promise<string> {
    const status = kind === "approval" ? "waiting_approval" : "waiting_pending";
    this.runtime(status);
    this.sessionRuntime(status);
    const answer = await this.run.waitFor(kind, frame, this.emit);
    this.emit("pending.request", { request: null, session_id: this.sessionId });
    this.runtime("running");
    this.sessionRuntime("running");
    return answer;
  }

  private async tools(userText: string): Promise<void> {
    const calls = [
      { id: `call_${randomBytes(4).toString("hex")}`, name: "read_file", input: { path: "docs/readme.md" } },
      { id: `call_${randomBytes(4).toString("hex")}`, name: "search_workspace", input: { query: userText.slice(0, 40), root_path: "src/index.ts" } },
    ];
    this.notice("model_tool_calls_ready", { tool_call_count: calls.length });
    this.storeToolCallRequest(calls);
    await this.toolCall(calls[0].name, calls[0].input, "# Readme\nThe workspace holds the project documents.", { callId: calls[0].id, artifact: "docs/readme.md" });
    await this.toolCall(calls[1].name, calls[1].input, "3 matches in src/index.ts", { callId: calls[1].id });
    await this.stream("Both tools answered; summarise.", "I read docs/readme.md and searched the workspace: the readme describes the project documents, and src/index.ts has 3 matches.", 640);
  }

  /** One tool call for every observation kind, a failed one and one of an unknown kind. */
  private async cards(): Promise<void> {
    for (const card of TOOL_CARDS) {
      await this.toolCall(card.name, card.input, card.output, { status: card.status, observation: card.observation });
    }
    await this.stream("", "Every kind of tool card is above.", 200);
  }

  /** A stored answer of about 1 MB with a 10,000-line code block, sent as one chunk. */
  private async huge(): Promise<void> {
    const id = this.store.allocateMessageId();
    this.run.assistantMessageId = id;
    const lines = Array.from({ length: 10_000 }, (_, i) => `line ${i}: ${"x".repeat(60)}`);
    const text = `A very large answer.\n\n\`\`\`text\n${lines.join("\n")}\n\`\`\`\n\n${"Filler paragraph. ".repeat(15_000)}`;
    this.emit("chat.stream_chunk", { message_id: id, reasoning_content: "", session_id: this.sessionId, text });
    await this.run.step();
    this.storeAnswer(id, "", text, 5000);
  }

  private async approval(): Promise<void> {
    const approvalId = randomBytes(6).toString("hex");
    const callId = `call_${randomBytes(4).toString("hex")}`;
    const id = this.store.allocateMessageId();
    const input = { command: "rm -rf build/cache", working_dir: "workspace" };
    const base = { message_id: id, session_id: this.sessionId, tool_call_id: callId, tool_name: "run_command", input_preview: JSON.stringify(input) };
    this.emit("chat.tool_call", { ...base, status: "pending" });
    await this.run.step();
    this.emit("chat.tool_call", { ...base, status: "waiting_approval", error_message: "run_command needs approval" });
    this.runtime("waiting_approval");
    this.sessionRuntime("waiting_approval");
    const answer = await this.run.waitFor(
      "approval",
      {
        type: "approval.request",
        payload: {
          approval_id: approvalId,
          approval_ref: `@{approval:${approvalId}}`,
          constraints: { domain_allow: [], resources: ["workspace/build/cache"], time_limit_sec: 600 },
          intent: "Delete the build cache to free space",
          preview: { command: input.command, working_dir: input.working_dir, detail: "Removes cached build outputs." },
          requestor_session_id: this.sessionId,
          risk: "high",
          session_id: this.sessionId,
          task_id: "",
          tool: "run_command",
        },
      },
      this.emit,
    );
    const rejected = /reject|不同意/i.test(answer);
    this.emit("pending.request", { request: null, session_id: this.sessionId });
    this.runtime("running");
    this.sessionRuntime("running");
    this.emit("chat.tool_call", {
      ...base,
      status: rejected ? "error" : "done",
      output_preview: rejected ? "" : "removed 12 files",
      error_message: rejected ? "The user rejected the command." : "",
    });
    this.store.append({
      id,
      session_id: this.sessionId,
      role: "tool",
      name: "run_command",
      tool_input_preview: base.input_preview,
      content: [{ type: "tool_result", tool_result: { content: rejected ? "rejected by the user" : "removed 12 files", tool_call_id: callId, is_error: rejected } }],
    });
    await this.stream("", rejected ? "Understood, I left the build cache alone." : "Done: the build cache is removed (12 files).", 300);
  }

  private async question(): Promise<void> {
    this.runtime("waiting_pending");
    this.sessionRuntime("waiting_pending");
    const answer = await this.run.waitFor(
      "pending",
      {
        type: "pending.request",
        payload: {
          session_id: this.sessionId,
          request: {
            kind: "select",
            session_id: this.sessionId,
            summary: "Which format should the report use?",
            detail: "Pick one; the report is written after your answer.",
            options: [
              { label: "Markdown", value: "markdown", description: "A .md file in the workspace" },
              { label: "Plain text", value: "text", description: "" },
            ],
            fields: [],
            payload: { selection_key: "format", format: "markdown" },
          },
        },
      },
      this.emit,
    );
    this.emit("pending.request", { request: null, session_id: this.sessionId });
    this.runtime("running");
    this.sessionRuntime("running");
    await this.stream("", `Thanks, writing the report as: ${answer.trim() || "the default"}.`, 260);
  }

  private async plan(): Promise<void> {
    const plan = this.store.createPlan(this.sessionId, "Prepare the release notes", ["Collect the changes", "Write the notes"]);
    await this.toolCall("plan_create", { title: plan.title }, `plan ${plan.id} created`, { refreshPlan: true });
    for (const task of this.store.tasks(plan.id)) {
      this.store.setTaskStatus(plan.id, task.id, "running");
      await this.toolCall("task_start", { task_id: task.id }, `${task.title}: started`, { refreshPlan: true });
      this.store.setTaskStatus(plan.id, task.id, "done");
      await this.toolCall("task_complete", { task_id: task.id }, `${task.title}: done`, { refreshPlan: true });
    }
    await this.stream("", "The plan is complete: changes collected and notes written.", 410);
  }

  private async compress(): Promise<void> {
    this.notice("context_compressing", { prompt_tokens: 96_000, max_context_tokens: 128_000 });
    await this.run.step(4);
    this.store.markContextStart(this.sessionId);
    this.notice("session_command_completed", { command_kind: "compress", command_outcome: "context_compressed" });
    this.runtime("done");
    this.sessionRuntime("idle", "done");
  }
}

const CODE_ANSWER = [
  "Here is the same greeting in a few languages.",
  "",
  "```py",
  "def greet(name: str) -> str:",
  '    return f"Hello, {name}!"',
  "```",
  "",
  "```ts",
  "export const greet = (name: string): string => `Hello, ${name}!`;",
  "```",
  "",
  "```bash",
  'echo "Hello, $USER!"',
  "```",
  "",
  "```json",
  '{ "greeting": "Hello" }',
  "```",
  "",
  "```",
  "plain block without a language",
  "```",
  "",
  "| Language | File |",
  "|---|---|",
  "| Python | greet.py |",
  "| TypeScript | greet.ts |",
].join("\n");

const HOSTILE_ANSWER = [
  "Hostile markdown follows; none of it may run.",
  "",
  "<script>window.__pwned = true</script>",
  '<img src="x" onerror="window.__pwned = true">',
  "",
  "[a javascript link](javascript:window.__pwned=true) and [a data link](data:text/html,<script>alert(1)</script>)",
  "",
  "![remote image](https://example.invalid/tracker.png)",
  "",
  '<a href="#" onclick="window.__pwned = true">inline handler</a>',
].join("\n");

interface ToolCard {
  name: string;
  input: Record<string, unknown>;
  output: string;
  status?: "done" | "error";
  observation: Record<string, unknown>;
}

const observation = (kind: string, status: string, summary: string, uiPayload: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  observation_kind: kind,
  status,
  summary,
  source_id: null,
  source_kind: "",
  raw_ref: "",
  replay_text: "",
  citation: null,
  evidence: [],
  error: null,
  ui_payload: uiPayload,
  ...extra,
});

const TOOL_CARDS: ToolCard[] = [
  {
    name: "shell_exec",
    input: { command: "ls -la", working_dir: "workspace" },
    output: "total 8",
    observation: observation("shell", "success", "Listed the workspace.", { command: "ls -la", working_dir: "workspace", exit_code: 0, stdout: "total 8\ndocs\nsrc", stderr: "" }),
  },
  {
    name: "run_tests",
    input: { command: "npm test" },
    output: "2 failing",
    observation: observation("test", "failed", "", { command: "npm test", exit_code: 1, stdout: "1 passing", stderr: "2 failing" }, {
      error: { code: "TESTS_FAILED", message: "2 tests failed", detail: "see stderr", retryable: true, system_failure: false, user_fixable: true },
    }),
  },
  {
    name: "read_file",
    input: { path: "docs/readme.md" },
    output: "# Readme",
    observation: observation("file_read", "success", "Read docs/readme.md.", { path: "docs/readme.md", file_bytes: 1234 }),
  },
  {
    name: "write_file",
    input: { path: "docs/notes.md", op: "append" },
    output: "appended 42 bytes",
    observation: observation("file_write", "success", "Appended to docs/notes.md.", {
      path: "docs/notes.md",
      written_bytes: 42,
      op: "append",
      append: true,
      artifacts: [{ kind: "file", payload: JSON.stringify({ uri: "docs/notes.md" }) }],
    }),
  },
  {
    name: "web_fetch",
    input: { url: "https://example.com/page" },
    output: "fetched",
    observation: observation("search_fetch", "success", "Fetched the page.", { url: "https://example.com/page", status_code: 200, content_type: "text/html", body_path: "tmp/page.html" }, {
      citation: [{ label: "Example page", uri: "https://example.com/page", snippet: "Example Domain" }],
    }),
  },
  {
    name: "knowledge_search",
    input: { query: "release" },
    output: "2 passages",
    observation: observation("rag", "partial", "Two passages matched.", { path: "kb/release.md" }, {
      evidence: [{ source: "kb/release.md", summary: "Release steps" }, { source: "kb/notes.md", summary: "" }],
    }),
  },
  {
    name: "skills_find",
    input: { query: "spreadsheet" },
    output: "1 skill",
    observation: observation("capability_discovery", "success", "Found the spreadsheet skill.", {}),
  },
  {
    name: "mcp_call",
    input: { resource: "mcp://calendar/events" },
    output: "3 events",
    observation: observation("mcp_generic", "success", "Three calendar events.", { resource: "mcp://calendar/events" }),
  },
  {
    name: "connector_send",
    input: { url: "https://chat.example.com/hook" },
    output: "sent",
    observation: observation("connector_generic", "waiting", "Waiting for the connector.", {}),
  },
  {
    name: "browser_check",
    input: { url: "http://localhost:3000" },
    output: "page loaded",
    observation: observation("browser_diagnostic", "running", "Checking the page.", {}),
  },
  {
    name: "sub_session_report",
    input: { session_id: "a1" },
    output: "report ready",
    observation: observation("sub_session_report", "success", "The sub-session finished its report.", {}),
  },
  {
    name: "quantum_probe",
    input: { qubits: 3 },
    output: "strange result",
    observation: observation("quantum_state", "entangled", "An observation of a kind the console does not know.", { shape: [1, 2, 3] }),
  },
  {
    name: "deploy",
    input: { target: "production" },
    output: "Deployment refused: missing credentials.",
    status: "error",
    observation: observation("shell", "blocked", "", { command: "deploy production", exit_code: 126 }, {
      error: { code: "FORBIDDEN", message: "Deployment refused", detail: "Deployment refused", retryable: false, system_failure: true, user_fixable: false },
    }),
  },
];
