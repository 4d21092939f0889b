import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ObservationRecord, TimelineNode, ToolMessageNode } from "@/features/sessions";
import { observationRows, observationTitle, toolWriteMode } from "./observation-model";
import { observation, toolNode, usage } from "./test-support/nodes";
import { WithTexts, timelineI18n } from "./test-support/i18n";
import { TimelineView } from "./index";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const i18n = timelineI18n("en-US");
const t = (key: string, options?: Record<string, unknown>) => i18n.t(key, options);

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function draw(nodes: TimelineNode[], onOpenFile?: (path: string) => void) {
  act(() =>
    root.render(
      <WithTexts>
        <TimelineView nodes={nodes} sessionId="a1" hasEarlier={false} loadingEarlier={false} onOpenFile={onOpenFile} />
      </WithTexts>,
    ),
  );
  return container;
}

const text = (selector: string) => container.querySelector(selector)?.textContent ?? null;

describe("observation titles", () => {
  it.each([
    ["shell", "shell_exec", "CLI"],
    ["test", "run_tests", "Test"],
    ["file_read", "fs_read", "File read"],
    ["file_write", "fs_write", "File write"],
    ["search_fetch", "web_fetch", "Search/fetch"],
    ["rag", "knowledge_search", "RAG"],
    ["rag", "orvane_skills_find", "Capability discovery"],
    ["capability_discovery", "x", "Capability discovery"],
    ["mcp_generic", "x", "MCP"],
    ["connector_generic", "x", "Connector"],
    ["browser_diagnostic", "x", "Browser diagnostic"],
    ["sub_session_report", "x", "Sub-session report"],
    ["quantum_flux", "x", "Tool observation"],
    ["", "x", "Tool observation"],
  ])("kind %j of tool %s is titled %s", (kind, tool, title) => {
    expect(observationTitle(observation({ observation_kind: kind }), tool, t)).toBe(title);
  });
});

describe("observation rows", () => {
  const rows = (obs: Partial<ObservationRecord>, input = "") =>
    observationRows(observation(obs), input).map((row) => [t(row.labelKey), row.value]);

  it.each<[string, Partial<ObservationRecord>, string, string[][]]>([
    [
      "shell: command from the input, the rest from the payload, empty values left out",
      { observation_kind: "shell", ui_payload: { working_dir: "/w", exit_code: 0, stdout: "ok", stderr: "" } },
      '{"command":"ls -la"}',
      [
        ["command", "ls -la"],
        ["working dir", "/w"],
        ["exit code", "0"],
        ["stdout", "ok"],
      ],
    ],
    [
      "file write: bytes fall back to written_bytes, mode joins op and flags",
      {
        observation_kind: "file_write",
        ui_payload: { path: "a/b.md", written_bytes: 12, op: "append", allow_shrink: true },
      },
      "",
      [
        ["path", "a/b.md"],
        ["bytes", "12"],
        ["mode", "op:append, allow_shrink"],
      ],
    ],
    [
      "fetch: path from body_path, status from http_status_ok",
      {
        observation_kind: "search_fetch",
        ui_payload: { url: "https://e.x", body_path: "tmp/b.html", http_status_ok: true, content_type: "text/html" },
      },
      "",
      [
        ["url", "https://e.x"],
        ["path", "tmp/b.html"],
        ["status", "true"],
        ["content", "text/html"],
      ],
    ],
    [
      "connector: resource from the input url",
      { observation_kind: "connector_generic" },
      '{"url":"https://api.x/y"}',
      [["resource", "https://api.x/y"]],
    ],
    [
      "values of unexpected shapes are shown as JSON text",
      { observation_kind: "shell", ui_payload: { stdout: { nested: ["<script>"] }, exit_code: null } },
      "not json {",
      [["stdout", '{"nested":["<script>"]}']],
    ],
    ["an unknown kind has no rows", { observation_kind: "quantum", ui_payload: { a: 1 } }, '{"command":"x"}', []],
  ])("%s", (_name, obs, input, expected) => {
    expect(rows(obs, input)).toEqual(expected);
  });
});

describe("write mode badge", () => {
  it.each<[string, Partial<ToolMessageNode>, string]>([
    ["input op append with a path", { inputPreview: '{"op":"append","path":"a.md"}' }, "append"],
    ["input op without a path is not a write", { inputPreview: '{"op":"append"}' }, ""],
    [
      "payload op wins over the input",
      { inputPreview: '{"op":"append","path":"a.md"}', observation: observation({ ui_payload: { op: "replace" } }) },
      "replace",
    ],
    [
      "file_write kind with an append flag",
      { inputPreview: '{"append":true}', observation: observation({ observation_kind: "file_write" }) },
      "append",
    ],
    [
      "file_write kind with a false append flag",
      { observation: observation({ observation_kind: "file_write", ui_payload: { append: false } }) },
      "replace",
    ],
    ["unknown op", { inputPreview: '{"op":"delete","path":"a.md"}' }, ""],
  ])("%s", (_name, fields, mode) => {
    expect(toolWriteMode(toolNode("a1", fields))).toBe(mode);
  });

  it("shows op:append with the write-mode tooltip", () => {
    draw([toolNode("a1", { inputPreview: '{"op":"append","path":"notes/a.md"}' })]);
    const badge = container.querySelector("[data-slot=write-mode]");
    expect(badge?.textContent).toBe("op:append");
    expect(badge?.getAttribute("title")).toBe("Write mode");
  });
});

describe("tool cards", () => {
  it("shows an error detail equal to the message once, with code and flags", () => {
    const obs = observation({
      observation_kind: "shell",
      status: "failed",
      summary: "should not show",
      error: {
        code: "E_EXIT",
        message: "exit 2",
        detail: "exit 2",
        retryable: true,
        system_failure: false,
        user_fixable: false,
      },
    });
    draw([toolNode("a1", { status: "error", observation: obs, outputPreview: "x" })]);
    const box = container.querySelector("[data-slot=observation-error]")!;
    expect(box.textContent!.match(/exit 2/g)?.length).toBe(1);
    expect(box.textContent).toContain("code: E_EXIT");
    expect(box.textContent).toContain("Can be retried");
    expect(text("[data-slot=observation-status]")).toBe("Failed");
    expect(container.querySelector("[data-slot=observation-summary]")).toBeNull();
  });

  it.each<[string, Partial<ToolMessageNode>, string, string | null]>([
    ["running without output", { status: "running" }, "Running", "Waiting for output"],
    ["pending", { status: "pending" }, "Waiting execution", "Waiting for output"],
    ["waiting approval", { status: "waiting_approval", errorMessage: "needs ok" }, "Waiting approval", null],
    ["failed", { status: "error", errorMessage: "boom" }, "Execution failed", null],
    ["done", { status: "done", outputPreview: "fine" }, "Done", null],
    ["a status this console does not know", { status: "exploded" as ToolMessageNode["status"] }, "exploded", null],
  ])("%s shows its status label", (_name, fields, label, placeholder) => {
    draw([toolNode("a1", fields)]);
    expect(text("[data-slot=tool-status]")).toBe(label);
    expect(container.textContent!.includes("Waiting for output")).toBe(placeholder !== null);
  });

  it("heads the message of a waiting call as pending and a failed call's as error", () => {
    draw([
      toolNode("a1", { status: "waiting_pending", errorMessage: "confirm?" }),
      toolNode("a2", { status: "error", errorMessage: "boom" }),
    ]);
    const headings = [...container.querySelectorAll("[data-slot=tool-section] > div:first-child")].map(
      (el) => el.textContent,
    );
    expect(headings).toEqual(["pending", "error"]);
  });

  it("shows the status fallback text when input, output and error are empty", () => {
    draw([toolNode("a1", { status: "done", internalToolId: "grep" })]);
    expect(text("[data-slot=tool-fallback]")).toBe("Tool grep completed.");
  });

  it("starts collapsed when the node says so, but never while running", () => {
    draw([
      toolNode("a1", { defaultCollapsed: true, outputPreview: "o".repeat(300) }),
      toolNode("a2", { defaultCollapsed: true, status: "running", outputPreview: "" }),
    ]);
    const open = [...container.querySelectorAll("[data-slot=tool-message] > button")].map((b) =>
      b.getAttribute("aria-expanded"),
    );
    expect(open).toEqual(["false", "true"]);
  });

  it("links files of the input and shows model usage", () => {
    const onOpenFile = vi.fn();
    draw(
      [
        toolNode("a1", {
          inputPreview: '{"path":"artifacts/out.csv","cmd":"cat sessions/s1/log.txt"}',
          previewPaths: [{ path: "artifacts/out.csv", label: "path", source: "input" }],
          modelUsage: usage({ prompt_tokens: 1500, completion_tokens: 20, total_tokens: 1520, tool_call_count: 1 }),
        }),
      ],
      onOpenFile,
    );
    const files = [...container.querySelectorAll<HTMLButtonElement>("[data-slot=file-link]")].map((b) => b.textContent);
    // the files heading, then the paths written in the input
    expect(files).toEqual(["out.csv", "out.csv", "log.txt"]);
    act(() => container.querySelectorAll<HTMLButtonElement>("[data-slot=file-link]")[2].click());
    expect(onOpenFile).toHaveBeenCalledWith("sessions/s1/log.txt");
    expect(text("[data-slot=usage-label]")).toBe(
      "Usage: input 1.5k / cache hit not reported / output 20 / total 1.5k tok / tool call 1",
    );
  });

  it("draws an observation of unknown shape without interpreting it", () => {
    const obs = observation({
      observation_kind: "<img src=x onerror=alert(1)>",
      status: "<b>weird</b>",
      summary: "<script>alert(1)</script>",
      ui_payload: { artifacts: "not a list", op: { evil: true } },
    });
    draw([toolNode("a1", { observation: obs, internalToolId: "<svg onload=alert(1)>" })]);
    expect(container.querySelectorAll("script, img, b, svg:not(.lucide)").length).toBe(0);
    expect(text("[data-slot=observation-status]")).toBe("<b>weird</b>");
    expect(text("[data-slot=observation-summary]")).toBe("<script>alert(1)</script>");
    expect(text("[data-slot=tool-title]")).toBe("<svg onload=alert(1)>");
  });
});

describe("generated pictures", () => {
  const imageNode = (result: unknown) =>
    toolNode("a1", {
      internalToolId: "image_generate",
      observation: observation({ observation_kind: "image", status: "success", ui_payload: { result } }),
    });

  function drawWith(node: TimelineNode, loadStoredFile: (id: string) => Promise<Blob>, onOpenStoredFile = vi.fn()) {
    act(() =>
      root.render(
        <WithTexts>
          <TimelineView
            nodes={[node]}
            sessionId="a1"
            hasEarlier={false}
            loadingEarlier={false}
            loadStoredFile={loadStoredFile}
            onOpenStoredFile={onOpenStoredFile}
          />
        </WithTexts>,
      ),
    );
    return onOpenStoredFile;
  }

  it.each([
    ["a picture is drawn and opens its stored file", new Blob(["x"], { type: "image/png" }), "ready"],
    [
      "a file that is not a picture shows the failure icon",
      new Blob(["<svg onload=alert(1)>"], { type: "image/svg+xml" }),
      "failed",
    ],
  ])("%s", async (_name, blob, state) => {
    URL.createObjectURL = vi.fn(() => "blob:picture");
    URL.revokeObjectURL = vi.fn();
    const load = vi.fn(() => Promise.resolve(blob));
    const open = drawWith(imageNode("#{file:f-7}"), load);
    expect(container.querySelector("[data-slot=generated-image]")?.getAttribute("data-state")).toBe("loading");
    await act(async () => undefined);
    expect(load).toHaveBeenCalledWith("f-7");
    const button = container.querySelector<HTMLButtonElement>("[data-slot=generated-image]")!;
    expect(button.dataset.state).toBe(state);
    act(() => button.click());
    expect(open).toHaveBeenCalledTimes(state === "ready" ? 1 : 0);
  });

  it("is not drawn without a file result", () => {
    const load = vi.fn(() => Promise.resolve(new Blob()));
    drawWith(imageNode("https://remote.example/a.png"), load);
    expect(container.querySelector("[data-slot=generated-image]")).toBeNull();
    expect(load).not.toHaveBeenCalled();
  });
});
