import { act } from "react";
import { createRoot } from "react-dom/client";
import { expect, it, vi } from "vitest";
import type { TimelineNode } from "@/features/sessions";
import { MarkdownAnswer } from "./markdown-answer";
import { useMarkdownReadyFor } from "./markdown-module";
import { answerNode } from "./test-support/nodes";
import { WithTexts } from "./test-support/i18n";

vi.mock("./markdown-segment", () => {
  throw new Error("chunk could not be fetched");
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

it("shows answers as plain text and stops holding the view when the markdown code cannot be fetched", async () => {
  const seen: boolean[] = [];
  function Probe({ nodes }: { nodes: TimelineNode[] }) {
    seen.push(useMarkdownReadyFor(nodes, "s1"));
    return null;
  }
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  act(() =>
    root.render(
      <WithTexts>
        <Probe nodes={[answerNode("a1", "**done**")]} />
        <MarkdownAnswer text={"# Title\n\n**bold**"} actions={{}} />
      </WithTexts>,
    ),
  );
  expect(seen).toEqual([false]);
  await vi.waitFor(() => expect(seen[seen.length - 1]).toBe(true));
  expect(container.querySelector("h1, strong")).toBeNull();
  expect(container.querySelector("[data-slot=plain-text]")?.textContent).toBe("# Title\n\n**bold**");
  act(() => root.unmount());
  container.remove();
});
