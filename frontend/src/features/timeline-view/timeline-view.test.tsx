import { act, createRef } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { TimelineNode } from "@/features/sessions";
import { answerNode, hexId, toolNode, userNode } from "./test-support/nodes";
import { WithTexts } from "./test-support/i18n";
import { TimelineView, type TimelineViewHandle, type TimelineViewProps } from "./index";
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

function conversation(count: number, from = 0): TimelineNode[] {
  return Array.from({ length: count }, (_, k) => {
    const i = from + k;
    return i % 2 === 0 ? userNode(hexId(i), `question ${i}`) : answerNode(hexId(i), `answer ${i}`);
  });
}

const baseProps: TimelineViewProps = { nodes: [], sessionId: "a1", hasEarlier: false, loadingEarlier: false };

function render(props: Partial<TimelineViewProps>, ref?: React.Ref<TimelineViewHandle>) {
  act(() =>
    root.render(
      <WithTexts>
        <TimelineView ref={ref} {...baseProps} {...props} />
      </WithTexts>,
    ),
  );
}

const drawn = () =>
  [...container.querySelectorAll<HTMLElement>("[data-slot=timeline-node]")].map((el) => el.dataset.nodeId);
const scroller = () => container.querySelector<HTMLElement>("[data-slot=timeline-scroll]")!;
const wheel = (deltaY: number) =>
  act(() => {
    scroller().dispatchEvent(new WheelEvent("wheel", { deltaY, bubbles: true }));
  });

describe("windowed drawing", () => {
  it("draws at most 40 node views of a 10,000-message session, the newest last", () => {
    const nodes = conversation(10_000);
    render({ nodes });
    expect(container.querySelectorAll("[data-slot=timeline-node]").length).toBe(40);
    expect(drawn().at(-1)).toBe(nodes[9_999].id);
    expect(drawn()[0]).toBe(nodes[9_960].id);
  });

  it("moves 20 nodes at a time towards the top, then asks for the earlier page once", async () => {
    const nodes = conversation(100);
    const onLoadEarlier = vi.fn(() => new Promise<number>(() => undefined));
    render({ nodes, hasEarlier: true, onLoadEarlier });
    const firstDrawn: (string | undefined)[] = [];
    for (let i = 0; i < 4; i += 1) {
      firstDrawn.push(drawn()[0]);
      wheel(-100);
      expect(container.querySelectorAll("[data-slot=timeline-node]").length).toBe(40);
    }
    expect(firstDrawn).toEqual([nodes[60].id, nodes[40].id, nodes[20].id, nodes[0].id]);
    await act(async () => undefined);
    expect(onLoadEarlier).toHaveBeenCalledTimes(1);
    wheel(-100);
    await act(async () => undefined);
    expect(onLoadEarlier).toHaveBeenCalledTimes(1);
  });

  it("asks for nothing while a page is loading or when the server has no earlier messages, and shows the loading label", async () => {
    const onLoadEarlier = vi.fn(() => 0);
    render({ nodes: conversation(10), hasEarlier: true, loadingEarlier: true, onLoadEarlier });
    wheel(-100);
    expect(container.querySelector("[data-slot=timeline-loading-earlier]")?.textContent).toBe(
      "Loading earlier messages",
    );
    render({ nodes: conversation(10), hasEarlier: false, loadingEarlier: false, onLoadEarlier });
    wheel(-100);
    await act(async () => undefined);
    expect(onLoadEarlier).not.toHaveBeenCalled();
    expect(container.querySelector("[data-slot=timeline-loading-earlier]")).toBeNull();
  });

  it("keeps drawing the same nodes when an earlier page arrives, then pages into it", async () => {
    const later = conversation(60, 200);
    let resolve!: (count: number) => void;
    const onLoadEarlier = vi.fn(() => new Promise<number>((r) => (resolve = r)));
    render({ nodes: later, hasEarlier: true, onLoadEarlier });
    wheel(-100); // window 0..40 of the 60
    wheel(-100); // at the first node: earlier page requested
    expect(onLoadEarlier).toHaveBeenCalledTimes(1);
    const before = drawn();
    const all = [...conversation(200), ...later];
    render({ nodes: all, hasEarlier: false, onLoadEarlier });
    await act(async () => resolve(200));
    expect(drawn()).toEqual(before);
    wheel(-100);
    expect(drawn()[0]).toBe(all[180].id);
  });

  it("moves towards the bottom and follows the tail again once it reaches the last node", () => {
    const nodes = conversation(200);
    render({ nodes });
    wheel(-100);
    wheel(-100);
    expect(drawn().at(-1)).toBe(nodes[159].id);
    wheel(100);
    expect(drawn().at(-1)).toBe(nodes[179].id);
    wheel(100);
    expect(drawn().at(-1)).toBe(nodes[199].id);
    const grown = [...nodes, ...conversation(1, 200)];
    render({ nodes: grown });
    expect(drawn().at(-1)).toBe(grown[200].id);
    expect(drawn().length).toBe(40);
  });

  it("starts fresh for another session and returns to the newest nodes on scrollToLatest", () => {
    const nodes = conversation(200);
    const ref = createRef<TimelineViewHandle>();
    const onFollowTailChange = vi.fn();
    render({ nodes, onFollowTailChange }, ref);
    wheel(-100);
    expect(onFollowTailChange).toHaveBeenLastCalledWith(false);
    expect(drawn().at(-1)).toBe(nodes[179].id);
    act(() => ref.current!.scrollToLatest());
    expect(drawn().at(-1)).toBe(nodes[199].id);
    expect(onFollowTailChange).toHaveBeenLastCalledWith(true);
    wheel(-100);
    render({ nodes, sessionId: "b2" }, ref);
    expect(drawn().at(-1)).toBe(nodes[199].id);
    expect(ref.current!.scrollElement()).toBe(scroller());
  });
});

describe("node markers and actions", () => {
  it("marks the last streaming answer or unsettled tool call as running", () => {
    const nodes: TimelineNode[] = [
      toolNode("a1", { status: "running" }),
      answerNode("a2", "partial", { streaming: true }),
      toolNode("a3", { status: "done" }),
    ];
    render({ nodes });
    const running = [...container.querySelectorAll<HTMLElement>("[data-running=true]")].map((el) => el.dataset.nodeId);
    expect(running).toEqual(["assistant:a2"]);
  });

  it("offers delete only on the deletable message", () => {
    const nodes = conversation(4);
    const onDeleteMessage = vi.fn();
    render({ nodes, deletableNodeId: nodes[2].id, onDeleteMessage });
    const buttons = container.querySelectorAll<HTMLButtonElement>("[data-slot=delete-message]");
    expect(buttons.length).toBe(1);
    act(() => buttons[0].click());
    expect(onDeleteMessage).toHaveBeenCalledWith(nodes[2]);
  });

  it("draws a node of an unknown kind as nothing, and the rest as usual", () => {
    const odd = { ...userNode("a1", "x"), kind: "banana" } as unknown as TimelineNode;
    render({ nodes: [odd, userNode("a2", "hello")] });
    expect(container.querySelectorAll("[data-slot=user-message]").length).toBe(1);
    expect(container.textContent).toContain("hello");
  });

  it("keeps drawn answers when the page passes new callback functions, and calls the newest one", () => {
    const nodes: TimelineNode[] = [answerNode("a1", "see [notes](docs/a.md)\n\n```py\nx = 1\n```")];
    const first = vi.fn();
    render({ nodes, onOpenFile: (path) => first(path) });
    const card = container.querySelector("[data-slot=code-card]");
    const second = vi.fn();
    render({ nodes, onOpenFile: (path) => second(path) });
    expect(container.querySelector("[data-slot=code-card]")).toBe(card);
    act(() => container.querySelector<HTMLButtonElement>("[data-slot=file-link]")!.click());
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith("docs/a.md");
    render({ nodes, onOpenFile: undefined });
    expect(container.querySelector("button[data-slot=file-link]")).toBeNull();
  });
});
