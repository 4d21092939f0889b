// Session messages and live events for the harness page, turned into timeline
// nodes by the sessions model itself.
import { readSessionMessage, type SessionMessage } from "../../frontend/src/features/sessions/session-message";
import {
  createHistoryTimeline,
  mergeLiveNodes,
  runtimeAssistantTurn,
  runtimeToolNode,
  visibleNodes,
  type Translate,
} from "../../frontend/src/features/sessions/session-timeline-mapper";
import type { ChatToolCallEvent } from "../../frontend/src/features/sessions/channel-protocol";
import type { TimelineNode } from "../../frontend/src/features/sessions";

export const hexId = (n: number) => n.toString(16).padStart(12, "0");
const T0 = Date.UTC(2026, 11, 16, 9, 30, 0);

function read(raw: Record<string, unknown>): SessionMessage {
  const message = readSessionMessage({ session_id: "5e55", ...raw });
  if (!message) throw new Error(`bad fixture ${JSON.stringify(raw)}`);
  return message;
}

const ANSWER = `Here is what I found in **the report**:

1. The totals match the ledger.
2. Two rows are out of range; see [the notes](artifacts/review notes.md) and \`sessions/5e55/out/rows.csv\`.

| Quarter | Revenue | Change |
|---|---:|---:|
| Q1 | 1.2M | +4% |
| Q2 | 1.4M | +17% |

\`\`\`py
import csv
with open("rows.csv") as f:
    print(sum(1 for _ in csv.reader(f)))
\`\`\`

More on [the method](https://example.com/method). A hostile <script>alert(1)</script> tag and [a script link](javascript:alert(1)) stay inert.`;

const shellObservation = {
  observation_kind: "shell",
  status: "success",
  summary: "2 files changed",
  ui_payload: { working_dir: "/workspace/sessions/5e55", exit_code: 0, stdout: "M report.md\nM rows.csv" },
};

/** One of every kind of card, as stored history. */
export function galleryMessages(): SessionMessage[] {
  let n = 0x100;
  const at = (k: number) => T0 + k * 7000;
  const list: Record<string, unknown>[] = [
    {
      role: "user",
      content: [
        { type: "text", text: "Check the quarterly report and fix the rows that are out of range." },
        { type: "image_url", image_url: { url: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==" } },
        { type: "file", file: { file_id: "f-91", filename: "report-q2.xlsx", size: 48213 } },
      ],
    },
    {
      role: "assistant",
      content: [
        { type: "reasoning", reasoning: { text: "The user wants the report checked. I will list the files first, then read the rows." } },
        { type: "text", text: "I'll look at the workspace first." },
      ],
    },
    {
      role: "tool",
      name: "shell_exec",
      tool_input_preview: '{"command":"git status --short"}',
      content: [{ type: "tool_result", tool_result: { content: "M report.md\nM rows.csv", tool_call_id: "c1", observation: shellObservation } }],
    },
    {
      role: "tool",
      name: "write_file",
      tool_input_preview: '{"op":"append","path":"artifacts/review notes.md","content":"- row 14 out of range"}',
      content: [
        {
          type: "tool_result",
          tool_result: {
            content: "appended 22 bytes",
            tool_call_id: "c2",
            observation: { observation_kind: "file_write", status: "success", ui_payload: { path: "artifacts/review notes.md", written_bytes: 22, op: "append" } },
          },
        },
      ],
    },
    {
      role: "tool",
      name: "web_fetch",
      tool_input_preview: '{"url":"https://example.com/rates"}',
      content: [
        {
          type: "tool_result",
          tool_result: {
            content: "",
            tool_call_id: "c3",
            observation: {
              observation_kind: "search_fetch",
              status: "failed",
              ui_payload: { url: "https://example.com/rates", status_code: 503 },
              error: { code: "HTTP_503", message: "The site did not answer", detail: "upstream timeout after 30 s", retryable: true },
            },
          },
        },
      ],
    },
    {
      role: "tool",
      name: "quantum_probe",
      tool_input_preview: '{"depth":3}',
      content: [
        {
          type: "tool_result",
          tool_result: {
            content: "probe finished",
            tool_call_id: "c4",
            observation: {
              observation_kind: "quantum_flux",
              status: "entangled",
              summary: "A kind this console does not know, shown as a plain observation.",
              evidence: [{ source: "probe-1", summary: "first reading" }],
              citation: [{ label: "Lab notes", uri: "https://example.com/lab" }],
              ui_payload: { weird: { nested: [1, 2] } },
            },
          },
        },
      ],
    },
    {
      role: "tool",
      name: "read_file",
      tool_input_preview: '{"path":"sessions/5e55/out/rows.csv"}',
      content: [{ type: "tool_result", tool_result: { content: "id,amount\n14,9999999", tool_call_id: "c5" } }],
    },
    {
      role: "assistant",
      usage: { prompt_tokens: 18_430, completion_tokens: 912, total_tokens: 19_342, cached_prompt_tokens: 12_000, tool_call_count: 5 },
      content: ANSWER,
    },
    { role: "user", content: "Thanks. Now draft the e-mail to finance; the addresses are in #{file:f-77}." },
  ];
  return list.map((raw, k) => read({ id: hexId(n++), created_at: at(k), ...raw }));
}

/** Live nodes: a running tool, one waiting for approval, and an answer still streaming. */
export function galleryRuntimeNodes(t: Translate): TimelineNode[] {
  const event = (fields: Partial<ChatToolCallEvent>): ChatToolCallEvent => ({
    type: "chat_tool_call",
    errorMessage: "",
    inputPreview: "",
    messageId: "",
    modelUsage: null,
    outputPreview: "",
    refreshPlanState: false,
    refreshSessionList: false,
    sessionId: "5e55",
    status: "running",
    toolCallId: "",
    toolName: "",
    ...fields,
  });
  const nodes = [
    runtimeToolNode("5e55", event({ messageId: hexId(0x200), toolCallId: "r1", toolName: "send_mail", status: "waiting_approval", inputPreview: '{"to":"finance@example.com"}', errorMessage: "Sending mail needs your approval." }), t),
    runtimeToolNode("5e55", event({ messageId: hexId(0x201), toolCallId: "r2", toolName: "shell_exec", status: "running", inputPreview: '{"command":"python draft.py"}' }), t),
    runtimeAssistantTurn("5e55", { messageId: hexId(0x202), text: "Dear finance team,\nplease find the corrected rows", reasoningContent: "Draft politely and attach the notes." }, t),
  ];
  return nodes.filter((node): node is NonNullable<typeof node> => node !== null);
}

export function galleryNodes(t: Translate) {
  const history = createHistoryTimeline(galleryMessages(), t);
  return visibleNodes(mergeLiveNodes(history, galleryRuntimeNodes(t)), true, "5e55", true, t);
}

/** A long session: question, tool-call request, tool result, answer, repeated. */
export function longSessionMessages(count: number): SessionMessage[] {
  const out: SessionMessage[] = [];
  for (let n = 1; n <= count; n += 1) {
    const id = hexId(n);
    const kind = n % 4;
    out.push(
      read(
        kind === 0
          ? { id, role: "user", content: `question ${n}: what changed in file-${n}.md?`, created_at: T0 + n * 1000 }
          : kind === 1
            ? {
                id,
                role: "assistant",
                usage: { prompt_tokens: 1000, completion_tokens: 40, total_tokens: 1040 },
                content: [{ type: "tool_call", tool_call: { id: `call-${n}`, function: { name: "read_file" } } }],
              }
            : kind === 2
              ? {
                  id,
                  role: "tool",
                  name: "read_file",
                  tool_input_preview: `{"path":"docs/file-${n}.md"}`,
                  content: [{ type: "tool_result", tool_result: { content: `contents of file ${n}\n`.repeat(4), tool_call_id: `call-${n - 1}` } }],
                }
              : {
                  id,
                  role: "assistant",
                  content: `Answer ${n}: the file has **three** changes.\n\n- first\n- second\n\n\`\`\`ts\nconst n = ${n};\n\`\`\``,
                },
      ),
    );
  }
  return out;
}
