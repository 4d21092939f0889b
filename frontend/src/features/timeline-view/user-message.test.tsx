import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { ContentPart, TimelineNode } from "@/features/sessions";
import { fileReferences, withoutFileReferences, type ResolveFileReferences } from "./file-references";
import { answerNode, userNode, usage } from "./test-support/nodes";
import { WithTexts } from "./test-support/i18n";
import { TimelineView } from "./index";
import { loadMarkdown } from "./markdown-module";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
// Answers are drawn with the markdown code already here (how it arrives: markdown-loading.test.tsx).
beforeAll(() => loadMarkdown());

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function draw(
  nodes: TimelineNode[],
  resolveFileReferences?: ResolveFileReferences,
  locale: "en-US" | "zh-CN" = "en-US",
) {
  act(() =>
    root.render(
      <WithTexts key={locale} locale={locale}>
        <TimelineView
          nodes={nodes}
          sessionId="a1"
          hasEarlier={false}
          loadingEarlier={false}
          resolveFileReferences={resolveFileReferences}
        />
      </WithTexts>,
    ),
  );
}

const chips = () =>
  [...container.querySelectorAll<HTMLElement>("[data-slot=attachment-chip]")].map((el) => [
    el.dataset.kind,
    el.textContent,
    el.title,
  ]);

describe("attachments of a user message", () => {
  it("names images, stored files and inline files, with sizes", () => {
    const parts: ContentPart[] = [
      { type: "text", text: "see" },
      { type: "image_url", image_url: { url: "data:image/webp;base64,AAAAAAAA" } },
      { type: "image_url", image_url: { url: "https://tracker.example/p.png" } },
      { type: "file", file: { file_id: "f-1", filename: "plan.pdf", size: 2048 } },
      { type: "file", file: { file_data: "aGVsbG8=", media_type: "text/html", size: undefined } },
    ];
    draw([userNode("a1", "see", parts)]);
    expect(chips()).toEqual([
      ["image", "Image-1.webp6 B", "Image-1.webp"],
      ["image", "Image-2", "Image-2"],
      ["file_ref", "plan.pdf2.0 KB", "#{file:f-1}"],
      ["inline_file", "Attachment5 B", "Attachment"],
    ]);
    // nothing is fetched from the message
    expect(container.querySelectorAll("img").length).toBe(0);
  });
});

describe("file references in a user message", () => {
  it.each([
    [
      "plain references",
      "read #{file:A1} and #{FILE:a1} then #{file:b2}",
      ["#{file:A1}", "#{file:b2}"],
      "read and then",
    ],
    ["a link around a reference", "see [notes](#{file:n9})  please\n  thanks", ["#{file:n9}"], "see please\nthanks"],
    ["no reference", "hello", [], "hello"],
  ])("%s", (_name, text, refs, shown) => {
    expect(fileReferences(text)).toEqual(refs);
    expect(withoutFileReferences(text)).toBe(shown);
  });

  it("shows resolved references as chips, once per resolver, and leaves them out of the text", async () => {
    const resolve = vi.fn<ResolveFileReferences>(() => Promise.resolve([{ fileId: "r1", name: "budget.xlsx" }]));
    const node = userNode("a1", "compare #{file:r1} please");
    draw([node], resolve);
    await act(async () => undefined);
    expect(chips()).toEqual([["file_ref", "budget.xlsx", "#{file:r1}"]]);
    expect(container.querySelector("[data-slot=user-message]")?.textContent).toContain("compare please");
    expect(container.textContent).not.toContain("#{file:");
    draw([], resolve);
    draw([node], resolve);
    await act(async () => undefined);
    expect(resolve).toHaveBeenCalledTimes(1);
  });

  it("shows the text as written when resolving fails", async () => {
    draw([userNode("a1", "compare #{file:r1}")], () => Promise.reject(new Error("offline")));
    await act(async () => undefined);
    expect(container.textContent).toContain("compare #{file:r1}");
    expect(chips()).toEqual([]);
  });
});

describe("answers", () => {
  it("streams as plain text and shows markdown once finished, with usage under the last final block", () => {
    const streaming = answerNode("a1", "**bold** so far", { reasoning: "thinking out loud", streaming: true });
    draw([streaming]);
    expect(container.querySelector("strong")).toBeNull();
    expect(container.textContent).toContain("**bold** so far");
    expect(container.querySelector("[data-slot=usage-label]")).toBeNull();
    const done = answerNode("a1", "**bold** so far", {
      reasoning: "thinking out loud",
      usage: usage({
        prompt_tokens: 25_000,
        cached_prompt_tokens: 0,
        cached_prompt_tokens_reported: true,
        completion_tokens: 10,
        total_tokens: 25_010,
      }),
    });
    draw([done], undefined, "zh-CN");
    expect(container.querySelector("strong")?.textContent).toBe("bold");
    expect(container.querySelector("[data-slot=usage-label]")?.textContent).toBe(
      "用量：输入 25k / 缓存命中 0 / 输出 10 / 合计 25k tok / 工具调用 0",
    );
  });

  it("keeps a finished turn's thinking collapsed until opened, and a streaming one open with its label", () => {
    draw([
      answerNode("a1", "", { reasoning: "step one", streaming: true }),
      answerNode("a2", "done", { reasoning: "step two" }),
    ]);
    const sections = [...container.querySelectorAll<HTMLElement>("[data-slot=thinking]")];
    expect(sections.map((s) => s.dataset.open)).toEqual(["true", "false"]);
    expect(sections[0].textContent).toContain("Thinking");
    expect(sections[0].textContent).toContain("step one");
    expect(sections[1].textContent).not.toContain("step two");
    act(() => sections[1].querySelector("button")!.click());
    expect(sections[1].textContent).toContain("step two");
  });
});
