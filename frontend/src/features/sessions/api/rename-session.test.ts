import { describe, expect, it } from "vitest";
import { renameSession, sessionNameError } from "./rename-session";

describe("session title rule", () => {
  it.each([
    ["Planning", null],
    ["  Planning  ", null],
    ["", "sessionList.renameNameRequired"],
    [" \t\n ", "sessionList.renameNameRequired"],
    ["x".repeat(200), null],
    ["x".repeat(201), "sessionList.renameNameTooLong"],
    ["x".repeat(10 * 1024), "sessionList.renameNameTooLong"],
    ["😀".repeat(200), null],
  ])("%j -> %s", (name, error) => {
    expect(sessionNameError(name)).toBe(error);
  });

  it("a refused title never reaches the server", async () => {
    await expect(renameSession("a1", "   ")).rejects.toThrow("sessionList.renameNameRequired");
  });
});
