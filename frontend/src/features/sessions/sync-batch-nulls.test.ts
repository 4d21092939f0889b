import { describe, expect, it } from "vitest";
import { envelopeToEvent, type ChannelEvent } from "./channel-protocol";

type SyncEvent = Extract<ChannelEvent, { type: "session_sync_message" }>;

function syncEvent(messages: unknown[]): SyncEvent | null {
  const event = envelopeToEvent({
    type: "session.sync_message",
    msg_id: "",
    ts: 0,
    payload: { has_more: false, messages, session_id: "a1" },
  });
  return event as SyncEvent | null;
}

const user = { id: "ff", session_id: "a1", role: "user", name: "", content: "hello" };

describe("a sync batch with null optional fields", () => {
  // Servers send null for an optional field they have no value for; null reads as absent.
  it.each<[string, Record<string, unknown>]>([
    ["client_message_id", { ...user, client_message_id: null }],
    ["omit_context_assembly", { ...user, omit_context_assembly: null }],
    ["created_at and usage", { ...user, created_at: null, usage: null }],
    ["tool_input_preview and name", { ...user, role: "tool", name: null, tool_input_preview: null }],
    ["a text part's text", { ...user, role: "assistant", content: [{ type: "text", text: null }] }],
    ["a reasoning part's reasoning", { ...user, role: "assistant", content: [{ type: "reasoning", reasoning: null }] }],
    [
      "a tool result's observation",
      {
        ...user,
        role: "tool",
        content: [{ type: "tool_result", tool_result: { content: "ok", observation: null, tool_call_id: null } }],
      },
    ],
    [
      "an observation's error and citation",
      {
        ...user,
        role: "tool",
        content: [
          {
            type: "tool_result",
            tool_result: {
              content: "ok",
              observation: {
                observation_kind: "shell",
                error: null,
                citation: null,
                evidence: [{ source: "s", citation: null }],
              },
            },
          },
        ],
      },
    ],
    [
      "a file part's fields",
      { ...user, content: [{ type: "file", file: { file_id: "1a", filename: null, media_type: null, size: null } }] },
    ],
    ["an image part's detail", { ...user, content: [{ type: "image_url", image_url: { url: null, detail: null } }] }],
    [
      "a tool call's function",
      { ...user, role: "assistant", content: [{ type: "tool_call", tool_call: { id: "c1", function: null } }] },
    ],
  ])("keeps a message whose %s is null, and the rest of its batch", (_, message) => {
    const event = syncEvent([message, { ...user, id: "100", client_message_id: "c-100" }]);
    expect(event?.messages.map((m) => m.id)).toEqual(["ff", "100"]);
  });

  it("reads a null client_message_id as absent", () => {
    const [message] = syncEvent([{ ...user, client_message_id: null }])!.messages;
    expect(Object.hasOwn(message, "client_message_id")).toBe(false);
  });

  it("drops only a message that fails its shape", () => {
    const event = syncEvent([{ id: "fe" }, user, "not a message", { ...user, id: "100" }]);
    expect(event?.messages.map((m) => m.id)).toEqual(["ff", "100"]);
  });
});
