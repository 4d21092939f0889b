import { act, render } from "@testing-library/react";
import { expect, it } from "vitest";
import { useSessionRuntimeStore } from "./use-session-runtime-store";
import { createSessionRuntimeStore } from "./workspace-store";

it("redraws a component only when its slice of the store changes", () => {
  const store = createSessionRuntimeStore({ translate: (key) => key });
  let draws = 0;
  function Status() {
    draws += 1;
    const status = useSessionRuntimeStore((state) => state.runtimeStatusBySession.s1 ?? "idle", store);
    return <span>{status}</span>;
  }
  const view = render(<Status />);
  expect(view.container.textContent).toBe("idle");
  act(() => store.setProcessingSession("s2", true));
  expect(draws).toBe(1);
  act(() => store.setRuntimeStatus("s1", "running"));
  expect(view.container.textContent).toBe("running");
  expect(draws).toBe(2);
});
