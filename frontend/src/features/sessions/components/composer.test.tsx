import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import { sid } from "../test-support/ids";

const channel = vi.hoisted(() => ({
  sendChatMessage: vi.fn((_sessionId: string, _content: unknown) => Promise.resolve("cm-1")),
  sendChatControlMessage: vi.fn(() => Promise.resolve()),
  sendChatInterrupt: vi.fn(() => Promise.resolve()),
}));
vi.mock("../channel-ws.client", () => ({ getChannelClient: () => channel }));

const { Composer } = await import("./composer");
const { WorkspaceController } = await import("../model/workspace-controller");
const { createMessageCache } = await import("../model/message-cache");
const { sessionRuntimeStore } = await import("../workspace-store");
const { sessionRecordSchema } = await import("../model/session-record");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  channel.sendChatMessage.mockClear();
  sessionRuntimeStore.reset();
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

async function renderComposer() {
  const queryClient = new QueryClient();
  const t = (key: string) => key;
  const messages = createMessageCache(queryClient, t);
  const controller = new WorkspaceController({
    channel: {
      start: () => Promise.resolve(),
      stop: () => {},
      subscribe: () => () => {},
      sendSessionSyncRequest: () => Promise.resolve(),
    },
    store: sessionRuntimeStore,
    messages,
    t,
    refreshSessionLists: () => {},
    refreshPlanState: () => {},
    recordStatus: () => "",
    parentSessionId: () => sid(""),
    focusComposer: () => {},
  });
  const session = sessionRecordSchema.parse({ id: "a1", session_type: "main", can_delete: false });
  await act(async () =>
    root.render(
      <QueryClientProvider client={queryClient}>
        <ConsoleLocaleProvider deps={signedOut}>
          <Composer
            session={session}
            sessions={[session]}
            controller={controller}
            messages={messages}
            attachmentRecords={[]}
            reloadAttachments={() => {}}
            canSend
            canRunCommands
            canInterrupt={false}
            interrupting={false}
            compressing={false}
            focusCounter={0}
            onOpenSession={() => {}}
          />
        </ConsoleLocaleProvider>
      </QueryClientProvider>,
    ),
  );
  // The provider shows its children once the dictionary of the language is in.
  for (let i = 0; i < 50 && !container.querySelector("textarea"); i += 1) {
    await act(async () => new Promise((resolve) => setTimeout(resolve, 10)));
  }
  const textarea = container.querySelector("textarea")!;
  const type = async (value: string) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    await act(async () => {
      setter.call(textarea, value);
      textarea.dispatchEvent(new Event("input", { bubbles: true }));
    });
  };
  const key = async (init: KeyboardEventInit) =>
    act(async () => {
      textarea.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
    });
  return { textarea, type, key };
}

describe("composer keyboard", () => {
  it("does not send an Enter pressed while an input method composes, and sends a plain one", async () => {
    const { textarea, type, key } = await renderComposer();
    await type("你好");
    await key({ key: "Enter", isComposing: true });
    await key({ key: "Enter", keyCode: 229 });
    expect(channel.sendChatMessage).not.toHaveBeenCalled();
    expect(textarea.value).toBe("你好");
    await key({ key: "Enter" });
    expect(channel.sendChatMessage).toHaveBeenCalledWith("a1", "你好");
    expect(textarea.value).toBe("");
  });

  it("leaves Shift+Enter to the text area", async () => {
    const { type, key } = await renderComposer();
    await type("line one");
    await key({ key: "Enter", shiftKey: true });
    expect(channel.sendChatMessage).not.toHaveBeenCalled();
  });

  it("moves through the command list with the arrows (wrapping) and takes one with Tab or Enter", async () => {
    const { textarea, type, key } = await renderComposer();
    await type("/");
    const options = () =>
      [...container.querySelectorAll("[role=option]")].map((o) => o.querySelector(".font-mono")!.textContent);
    expect(options()).toEqual(["/clear-history", "/refresh_messages", "/compress"]);
    await key({ key: "ArrowUp" });
    expect(container.querySelector("[aria-selected=true] .font-mono")!.textContent).toBe("/compress");
    await key({ key: "Tab" });
    expect(textarea.value).toBe("/compress");
    await type("/re");
    await key({ key: "Enter" });
    expect(textarea.value).toBe("/refresh_messages");
    expect(channel.sendChatMessage).not.toHaveBeenCalled();
  });
});
