import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TimelineNode } from "@/features/sessions";
import { MarkdownAnswer } from "./markdown-answer";
import { useMarkdownReadyFor } from "./markdown-module";
import { answerNode, userNode } from "./test-support/nodes";
import { WithTexts } from "./test-support/i18n";

// The markdown code arrives when the test lets it (or fails to, when `fail` is set).
const gate = vi.hoisted(() => {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { opened, open, fail: false, fetches: 0 };
});
vi.mock("./markdown-segment", async (importOriginal) => {
  gate.fetches += 1;
  await gate.opened;
  if (gate.fail) throw new Error("chunk could not be fetched");
  return importOriginal();
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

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

const readiness: boolean[] = [];

function Probe({ nodes, sessionKey }: { nodes: TimelineNode[]; sessionKey: string }) {
  readiness.push(useMarkdownReadyFor(nodes, sessionKey));
  return null;
}

function draw(nodes: TimelineNode[], sessionKey = "s1", answer = "**bold** text") {
  act(() =>
    root.render(
      <WithTexts>
        <Probe nodes={nodes} sessionKey={sessionKey} />
        <MarkdownAnswer text={answer} actions={{}} />
      </WithTexts>,
    ),
  );
  return readiness[readiness.length - 1];
}

describe("markdown code fetched on demand", () => {
  it("holds a view with finished answers until the code is here, shows plain text meanwhile, and draws markdown after", async () => {
    const user = userNode("u1", "hello");
    const streaming = answerNode("a1", "partial", { streaming: true });
    const finished = answerNode("a2", "**done**");

    // Nothing to draw, only a question, or an answer still streaming: nothing to wait for.
    expect(draw([])).toBe(true);
    expect(draw([user, streaming])).toBe(true);
    // Another session opens on a finished answer: its view waits.
    expect(draw([user, finished], "s2")).toBe(false);
    // The answer drawn meanwhile (outside a held view) is the plain text it streamed as.
    expect(container.querySelector("strong")).toBeNull();
    expect(container.querySelector("[data-slot=plain-text]")?.textContent).toBe("**bold** text");
    // Session s1 was drawn already: an answer arriving there later does not hold it again.
    expect(draw([user, finished], "s1")).toBe(true);
    expect(draw([user, finished], "s2")).toBe(false);

    await act(async () => {
      gate.open();
      await gate.opened;
    });
    await vi.waitFor(() => expect(container.querySelector("strong")?.textContent).toBe("bold"));
    expect(readiness[readiness.length - 1]).toBe(true);
    expect(draw([user, finished], "s3")).toBe(true);
    expect(gate.fetches).toBe(1);
  });
});
