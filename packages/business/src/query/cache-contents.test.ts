import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { queryClientContents } from "./cache-contents";

// The helper is what the "nothing secret stays" tests rely on: it must see every place a value can
// sit, or those tests would pass while the value is kept.
describe("query client contents", () => {
  it("finds a value in query data, a query error and a settled mutation's variables, reply and error", async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
    client.setQueryData(["a"], { nested: [{ token: "in-query-data" }] });
    await client
      .fetchQuery({ queryKey: ["b"], queryFn: () => Promise.reject(new Error("in-query-error")) })
      .catch(() => undefined);
    await client
      .getMutationCache()
      .build(client, { mutationFn: async (v: { password: string }) => ({ echo: `${v.password}-reply` }) })
      .execute({ password: "in-variables" });
    await client
      .getMutationCache()
      .build(client, { mutationFn: () => Promise.reject(Object.assign(new Error("x"), { detail: "in-error-field" })) })
      .execute(undefined)
      .catch(() => undefined);

    const text = queryClientContents(client);
    for (const value of ["in-query-data", "in-query-error", "in-variables", "in-variables-reply", "in-error-field"])
      expect(text).toContain(value);
  });
});
