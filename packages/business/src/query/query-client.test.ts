// @vitest-environment node
import { describe, expect, it } from "vitest";
import { ConsoleApiError } from "../api/console-api-error";
import { shownErrorText } from "../api/error-report";
import { createConsoleQueryClient } from "./query-client";

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

describe("console query client", () => {
  it.each([
    {
      name: "server refusal",
      error: new ConsoleApiError("quota used up", { kind: "business", status: 200 }),
      shown: ["quota used up"],
    },
    { name: "refusal the page showed itself", error: shownErrorFirst(), shown: [] },
    {
      name: "ended sign-in",
      error: new ConsoleApiError("expired", { kind: "authentication", status: 401 }),
      shown: [],
    },
    { name: "reply that failed validation", error: new Error("✖ Invalid input"), shown: [] },
  ])("a failing read ($name) is toasted as the reporter decides", async ({ error, shown }) => {
    const toasts: string[] = [];
    const client = createConsoleQueryClient((text) => toasts.push(text));
    await client
      .fetchQuery({ queryKey: ["console", "x"], queryFn: async () => Promise.reject(error) })
      .catch(() => undefined);
    await settle();
    expect(toasts).toEqual(shown);
  });

  it("a failing change is toasted once", async () => {
    const toasts: string[] = [];
    const client = createConsoleQueryClient((text) => toasts.push(text));
    const error = new ConsoleApiError("name taken", { kind: "business", status: 400 });
    await client
      .getMutationCache()
      .build(client, {
        mutationFn: async () => Promise.reject(error),
      })
      .execute(undefined)
      .catch(() => undefined);
    await settle();
    expect(toasts).toEqual(["name taken"]);
  });
});

function shownErrorFirst(): ConsoleApiError {
  const error = new ConsoleApiError("shown inline", { kind: "business", status: 400 });
  shownErrorText(error);
  return error;
}
