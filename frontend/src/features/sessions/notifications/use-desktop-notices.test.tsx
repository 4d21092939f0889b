import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import { useDesktopNotices, type DesktopNoticesInput } from "./use-desktop-notices";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

interface Shown {
  title: string;
  options: NotificationOptions;
  notice: { onclick: (() => void) | null; close: () => void };
}

let shown: Shown[];
let permission: NotificationPermission;
let requested: number;
let container: HTMLDivElement;
let root: Root;

/** A stand-in for the page's Notification API that records what is shown. */
function installNotifications() {
  const Fake = function (this: Shown["notice"], title: string, options: NotificationOptions) {
    this.onclick = null;
    this.close = vi.fn();
    shown.push({ title, options, notice: this });
  } as unknown as typeof Notification;
  Object.defineProperty(Fake, "permission", { get: () => permission });
  Fake.requestPermission = () => {
    requested += 1;
    permission = "granted";
    return Promise.resolve(permission);
  };
  vi.stubGlobal("Notification", Fake);
}

function Probe(props: DesktopNoticesInput) {
  useDesktopNotices(props);
  return <span data-probe />;
}

async function render(props: DesktopNoticesInput) {
  await act(async () =>
    root.render(
      <ConsoleLocaleProvider deps={signedOut}>
        <Probe {...props} />
      </ConsoleLocaleProvider>,
    ),
  );
  // The provider shows its children once the language is settled.
  for (let i = 0; i < 100 && !container.querySelector("[data-probe]"); i += 1) {
    await act(async () => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

beforeEach(() => {
  shown = [];
  permission = "default";
  requested = 0;
  installNotifications();
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.orvaneHost;
});

describe("useDesktopNotices", () => {
  const approval = { approval_id: "a1" };
  it.each([
    ["desktop window, not focused", true, false, 1],
    ["desktop window, focused", true, true, 0],
    ["browser without the host bridge", false, false, 0],
  ])("%s", async (_, desktop, focused, count) => {
    if (desktop) window.orvaneHost = {} as NonNullable<typeof window.orvaneHost>;
    vi.spyOn(document, "hasFocus").mockReturnValue(focused);
    const open = vi.fn();
    const base = {
      sessionId: "s1",
      title: "Report",
      approval: null,
      question: null,
      running: true,
      waiting: false,
      compressing: false,
      open,
    };
    await render(base);
    expect(requested).toBe(0);
    window.dispatchEvent(new Event("pointerdown"));
    window.dispatchEvent(new Event("keydown"));
    await render({ ...base, approval });
    expect(shown).toHaveLength(count);
    expect(requested).toBe(desktop ? 1 : 0);
    if (count === 0) return;
    expect(shown[0].options.tag).toBe("orvane-session:s1");
    expect(shown[0].title).toBe("sessions.desktopNotice.approval"); // the feature dictionary is not loaded here
    // A click selects the session that asked, and the notice goes away.
    const focus = vi.spyOn(window, "focus").mockImplementation(() => undefined);
    shown[0].notice.onclick?.();
    expect(focus).toHaveBeenCalled();
    expect(open).toHaveBeenCalledWith("s1");
    expect(shown[0].notice.close).toHaveBeenCalled();
  });

  it("asks for the permission on the first click or key only", async () => {
    window.orvaneHost = {} as NonNullable<typeof window.orvaneHost>;
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    await render({
      sessionId: "s1",
      title: "Report",
      approval: null,
      question: null,
      running: true,
      waiting: false,
      compressing: false,
      open: vi.fn(),
    });
    expect(requested).toBe(0);
    window.dispatchEvent(new Event("keydown"));
    window.dispatchEvent(new Event("pointerdown"));
    expect(requested).toBe(1);
  });

  it("stays silent without the permission", async () => {
    window.orvaneHost = {} as NonNullable<typeof window.orvaneHost>;
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    installNotifications();
    Notification.requestPermission = () => Promise.resolve("denied");
    permission = "denied";
    const base = {
      sessionId: "s1",
      title: "Report",
      approval: null,
      question: null,
      running: true,
      waiting: false,
      compressing: false,
      open: vi.fn(),
    };
    await render(base);
    await render({ ...base, running: false });
    expect(shown).toHaveLength(0);
  });
});
