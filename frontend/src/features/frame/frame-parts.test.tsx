import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import type { ClientUpdateInfo } from "../../desktop-runtime/desktop-runtime";

const runtime = vi.hoisted(() => ({
  isWindowFullscreen: vi.fn<() => Promise<boolean>>(),
  getClientUpdateInfo: vi.fn<() => Promise<ClientUpdateInfo | null>>(),
  startClientUpdate: vi.fn<() => Promise<void>>(),
}));
vi.mock("../../desktop-runtime/desktop-runtime", () => runtime);

const { WindowControlsSpacer } = await import("./window-controls-spacer");
const { UpdateNotice } = await import("./update-notice");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let container: HTMLDivElement;
let root: Root;

async function flush() {
  for (let i = 0; i < 20; i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 5)));
}

beforeEach(() => {
  localStorage.clear();
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  document.body.innerHTML = "";
});

describe("window-controls spacer", () => {
  const spacer = () => container.querySelector("[data-window-controls-spacer]") as HTMLElement;

  it("keeps only the newest full-screen answer", async () => {
    const first = deferred<boolean>();
    const second = deferred<boolean>();
    runtime.isWindowFullscreen.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    await act(async () => root.render(<WindowControlsSpacer />));
    act(() => window.dispatchEvent(new Event("resize")));
    await act(async () => second.resolve(false));
    await act(async () => first.resolve(true));
    expect(spacer().dataset.fullscreen).toBeUndefined();
    expect(spacer().className).toContain("w-[5.25rem]");

    runtime.isWindowFullscreen.mockResolvedValueOnce(true);
    await act(async () => window.dispatchEvent(new Event("focus")));
    expect(spacer().dataset.fullscreen).toBe("true");
    expect(spacer().className).toContain("w-0");
  });
});

describe("update notice", () => {
  const info = { current_version: "0.0.2", latest_version: "0.0.3", update_available: true };
  const render = async () => {
    await act(async () =>
      root.render(
        <ConsoleLocaleProvider deps={signedOut}>
          <UpdateNotice />
        </ConsoleLocaleProvider>,
      ),
    );
    await flush();
  };
  const button = (name: string) =>
    [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === name) as HTMLButtonElement;

  it.each([
    ["no host update support", null],
    ["no newer version", { ...info, update_available: false }],
  ])("renders nothing with %s", async (_, answer) => {
    runtime.getClientUpdateInfo.mockResolvedValue(answer);
    await render();
    expect(container.innerHTML).toBe("");
  });

  it("renders nothing when the check fails", async () => {
    runtime.getClientUpdateInfo.mockRejectedValue(new Error("offline"));
    await render();
    expect(container.innerHTML).toBe("");
  });

  it.each([
    [new Error("当前已是最新版本"), "当前已是最新版本"],
    ["not an error object", "客户端升级失败"],
  ])("shows the start failure %j in the dialog and re-enables its buttons", async (rejection, shown) => {
    runtime.getClientUpdateInfo.mockResolvedValue(info);
    await render();
    const notice = container.querySelector("[data-testid=client-update-notice]") as HTMLButtonElement;
    expect(notice.getAttribute("aria-label")).toBe("新版本 v0.0.3 可用");
    await act(async () => notice.click());
    await flush();
    expect(document.body.textContent).toContain("当前版本 v0.0.2，新版本 v0.0.3 已发布。是否立即升级？");

    const start = deferred<void>();
    runtime.startClientUpdate.mockReturnValueOnce(start.promise);
    await act(async () => button("立即升级").click());
    expect(button("正在升级").disabled).toBe(true);
    expect(button("取消").disabled).toBe(true);
    await act(async () => start.reject(rejection));
    await flush();
    expect(document.querySelector("[role=dialog] [role=alert]")?.textContent).toBe(shown);
    expect(button("立即升级").disabled).toBe(false);
  });
});
