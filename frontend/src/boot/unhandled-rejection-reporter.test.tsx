import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { Toaster } from "sonner";
import { ConsoleApiError } from "@orvane/business/api/console-api-error";
import { reportErrorLater } from "@orvane/business/api/error-report";
import { showErrorToast } from "./error-toast";
import { UnhandledRejectionReporter } from "./unhandled-rejection-reporter";

afterEach(cleanup);

function reject(reason: unknown) {
  window.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason }));
}

describe("unhandled-rejection reporter", () => {
  it("shows a server failure once even when a cache reported it too, and ignores other failures", async () => {
    render(
      <>
        <UnhandledRejectionReporter />
        <Toaster />
      </>,
    );
    const refused = new ConsoleApiError("skill name already used", { kind: "business", status: 409 });
    const unavailable = new ConsoleApiError("service unavailable", { kind: "business", status: 503 });
    act(() => {
      reportErrorLater(refused, showErrorToast);
      reject(refused);
      reject(unavailable);
      reject(new ConsoleApiError("signed out", { kind: "authentication", status: 401 }));
      reject(new Error("local validation"));
    });
    expect(await screen.findAllByText("skill name already used")).toHaveLength(1);
    expect(await screen.findAllByText("service unavailable")).toHaveLength(1);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText("signed out")).toBeNull();
    expect(screen.queryByText("local validation")).toBeNull();
  });
});
