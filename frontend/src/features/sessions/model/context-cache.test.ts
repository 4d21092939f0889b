import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { consoleApi } from "@orvane/business/api/console-api";
import { contextCacheDiagnosticQuery, readContextCacheDiagnostic } from "../api/context-cache-diagnostic";
import { contextCacheText, countsText, diagnosticHasContent, lastUserParts, showsOwnSize } from "./context-cache";

// Keys with their values, so a wrong key or a missing value shows in the text.
const t = (key: string, options?: Record<string, unknown>) =>
  options ? `${key.replace("sessions.contextCache.", "")}(${Object.values(options).join(",")})` : key.split(".").pop()!;
const format = { t, number: (value: number) => String(value) };

const message = (fields: Record<string, unknown> = {}) =>
  readContextCacheDiagnostic({ last_user_message: { id: "1f", role: "user", ...fields } }).last_user_message!;

describe("reading the diagnostic", () => {
  it("missing, null or broken parts read as empty; broken entries and counts are left out", () => {
    const d = readContextCacheDiagnostic({
      system_prompt_prefix: "not a section",
      loaded_skills: null,
      session_execution_context: { cached: true, bytes: "120", blocks: [{ name: "cwd", bytes: 20 }, "junk"] },
      history: { role_counts: { user: 2, tool: "many", assistant: 1.5 }, recent_messages: [{ id: "a" }, 7] },
      last_user_message: null,
    });
    expect(d.system_prompt_prefix).toEqual({ cached: false, signature: "", bytes: 0, estimated_tokens: 0, blocks: [] });
    expect(d.loaded_skills.cached).toBe(false);
    expect(d.retrieved_long_term_memory.blocks).toEqual([]);
    expect(d.session_execution_context.bytes).toBe(120);
    expect(d.session_execution_context.blocks.map((b) => b.name)).toEqual(["cwd"]);
    expect(d.history.role_counts).toEqual({ user: 2 });
    expect(d.history.recent_messages.map((m) => m.id)).toEqual(["a"]);
    expect(d.last_user_message).toBeNull();
    expect(readContextCacheDiagnostic(null)).toEqual(readContextCacheDiagnostic({}));
  });
});

describe("content", () => {
  it.each<[string, unknown, boolean]>([
    ["nothing at all", {}, false],
    ["a section with zeros", { loaded_skills: { cached: false, bytes: 0 } }, false],
    ["a cached section", { loaded_skills: { cached: true } }, true],
    ["a section with bytes", { system_prompt_prefix: { bytes: 3 } }, true],
    ["a section with tokens", { generated_turn_context: { estimated_tokens: 1 } }, true],
    ["a section with a block", { retrieved_long_term_memory: { blocks: [{ name: "m" }] } }, true],
    ["history messages", { history: { total_message_count: 2 } }, true],
    ["a last user message", { last_user_message: { id: "1", role: "user" } }, true],
  ])("%s -> %s", (_, data, expected) => {
    expect(diagnosticHasContent(readContextCacheDiagnostic(data))).toBe(expected);
  });

  it("no diagnostic at all has no content", () => {
    expect(diagnosticHasContent(undefined)).toBe(false);
  });
});

describe("rows", () => {
  it("counts above zero, sorted by name", () => {
    expect(countsText({ user: 3, assistant: 2, tool: 0, system: 1 })).toBe("assistant:2 / system:1 / user:3");
    expect(countsText({})).toBe("");
  });

  it.each([
    [0, 100, false],
    [100, 100, false],
    [40, 100, true],
  ])("own bytes %i of %i shown: %s", (own, bytes, shown) => {
    expect(
      showsOwnSize({ name: "", marker: "", bytes, estimated_tokens: 0, own_bytes: own, own_estimated_tokens: 0 }),
    ).toBe(shown);
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    [
      "role and name",
      { name: "Ann", bytes: 10, estimated_tokens: 3, part_count: 1 },
      ["user:Ann", "1f", "tokens(3)", "bytes(10)", "parts(1)"],
    ],
    ["the role alone", { part_count: 2 }, ["user", "1f", "tokens(0)", "bytes(0)", "parts(2)"]],
    [
      "tools, a result counted as at least 1, part types",
      {
        role: "tool",
        tool_call_count: 2,
        tool_names: ["read_file", "grep"],
        has_tool_result: true,
        tool_result_count: 0,
        part_types: { text: 1, image: 0, file: 2 },
      },
      [
        "tool",
        "1f",
        "tokens(0)",
        "bytes(0)",
        "parts(0)",
        "toolCalls(2)",
        "read_file / grep",
        "toolResults(1)",
        "file:2 / text:1",
      ],
    ],
  ])("last user message: %s", (_, fields, parts) => {
    expect(lastUserParts(message(fields), format)).toEqual(parts);
  });

  it("no role at all reads as -", () => {
    expect(lastUserParts(message({ role: "" }), format)[0]).toBe("-");
  });
});

describe("copied text", () => {
  it("titles, every section with its blocks, the history with its id range, the last user message", () => {
    const d = readContextCacheDiagnostic({
      system_prompt_prefix: {
        cached: true,
        bytes: 900,
        estimated_tokens: 225,
        blocks: [
          { name: "base", marker: "", bytes: 600, estimated_tokens: 150, own_bytes: 600 },
          {
            name: "role",
            marker: "agent_prompt",
            bytes: 300,
            estimated_tokens: 75,
            own_bytes: 100,
            own_estimated_tokens: 25,
          },
        ],
      },
      history: {
        total_message_count: 4,
        stable_message_count: 2,
        turn_message_count: 2,
        bytes: 80,
        estimated_tokens: 20,
        first_message_id: "f0",
        role_counts: { user: 2, assistant: 2 },
      },
      last_user_message: { id: "f2", role: "user", bytes: 12, estimated_tokens: 3, part_count: 1 },
    });
    expect(contextCacheText(d, format).split("\n")).toEqual([
      "title - snapshot",
      "systemPrompt: cached tokens(225) bytes(900)",
      "  base tokens(150) bytes(600)",
      "  agent_prompt tokens(75) bytes(300) ownSize(25,100)",
      "loadedSkills: notCached tokens(0) bytes(0)",
      "executionContext: notCached tokens(0) bytes(0)",
      "turnContext: notCached tokens(0) bytes(0)",
      "longTermMemory: notCached tokens(0) bytes(0)",
      "history: messages(4,2,2) roleCounts(assistant:2 / user:2) tokens(20) bytes(80)",
      "  range(f0,-)",
      "lastUser: user f2 tokens(3) bytes(12) parts(1)",
    ]);
  });

  it("with nothing cached, the titles and the empty text", () => {
    expect(contextCacheText(readContextCacheDiagnostic({}), format)).toBe("title - snapshot\nempty");
    expect(contextCacheText(undefined, format)).toBe("title - snapshot\nempty");
  });
});

describe("polling", () => {
  afterEach(() => vi.restoreAllMocks());

  it("an unchanged answer keeps its objects; a changed section gets a new one and the rest stay", async () => {
    const answer = {
      loaded_skills: { cached: true, bytes: 10, blocks: [{ name: "s1", bytes: 10 }] },
      system_prompt_prefix: { cached: true, bytes: 5 },
      history: { total_message_count: 2, recent_messages: [{ id: "f1", role: "user" }] },
    };
    let current: unknown = answer;
    vi.spyOn(consoleApi, "requestJSON").mockImplementation(async () => structuredClone(current) as never);
    const client = new QueryClient();
    const query = contextCacheDiagnosticQuery("a1");
    // What the popover reads is the cached value after each poll.
    const poll = async () => {
      await client.fetchQuery({ ...query, staleTime: 0 });
      return client.getQueryData<ReturnType<typeof readContextCacheDiagnostic>>(query.queryKey)!;
    };
    const first = await poll();
    const second = await poll();
    expect(second).toBe(first);
    current = { ...answer, system_prompt_prefix: { cached: true, bytes: 6 } };
    const third = await poll();
    expect(third).not.toBe(first);
    expect(third.system_prompt_prefix).not.toBe(first.system_prompt_prefix);
    expect(third.loaded_skills).toBe(first.loaded_skills);
    expect(third.history).toBe(first.history);
    expect(third.history.recent_messages[0]).toBe(first.history.recent_messages[0]);
  });
});
