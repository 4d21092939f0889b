import { describe, expect, it } from "vitest";
import { secretSave, type SecretFormInput } from "./secret-form";

const form = (key: string, value = "", description = ""): SecretFormInput => ({ key, value, description });
const existing = ["OPENAI_API_KEY", "SMTP_PASSWORD"];

describe("secretSave", () => {
  it.each([
    [
      "a new secret with a value",
      form(" NEW_KEY ", "v1", "d"),
      null,
      { secret_key: "NEW_KEY", value: "v1", replace_value: true, description: "d" },
      null,
    ],
    [
      "a new secret without a value",
      form("NEW_KEY"),
      null,
      { secret_key: "NEW_KEY", value: "", replace_value: false, description: "" },
      null,
    ],
    [
      "an edit with an empty value keeps the stored one",
      form("OPENAI_API_KEY", "", "new text"),
      "OPENAI_API_KEY",
      { secret_key: "OPENAI_API_KEY", value: "", replace_value: false, description: "new text" },
      null,
    ],
    [
      "an edit with a value replaces it",
      form("OPENAI_API_KEY", " spaced "),
      "OPENAI_API_KEY",
      { secret_key: "OPENAI_API_KEY", value: " spaced ", replace_value: true, description: "" },
      null,
    ],
    [
      "a rename with the value",
      form("RENAMED", "v2"),
      "OPENAI_API_KEY",
      { secret_key: "RENAMED", value: "v2", replace_value: true, description: "" },
      "OPENAI_API_KEY",
    ],
  ] as const)("sends %s", (_name, input, editing, body, renamedFrom) => {
    expect(secretSave(input, editing, existing)).toEqual({ ok: true, body, renamedFrom });
  });

  it.each([
    ["a blank key", form("   ", "v"), null, "secrets.editor.keyRequiredError"],
    ["a key over 128 characters", form("K".repeat(129), "v"), null, "secrets.editor.keyTooLongError"],
    ["a key with a newline", form("A\nB", "v"), null, "secrets.editor.keyCharactersError"],
    ["a key with a slash", form("a/b", "v"), null, "secrets.editor.keyCharactersError"],
    ["a new secret named like an existing one", form("SMTP_PASSWORD", "v"), null, "secrets.editor.keyExistsError"],
    ["a rename onto an existing key", form("SMTP_PASSWORD", "v"), "OPENAI_API_KEY", "secrets.editor.keyExistsError"],
    ["a rename without the value", form("RENAMED"), "OPENAI_API_KEY", "secrets.editor.modifyingSecretKeyMustReError"],
    ["a value of 1 MB", form("BIG", "x".repeat(1024 * 1024)), null, "secrets.editor.valueTooLongError"],
    [
      "a value just over 64 KiB in multi-byte text",
      form("BIG", "密".repeat(21846)),
      null,
      "secrets.editor.valueTooLongError",
    ],
    [
      "a description over 2000 characters",
      form("K", "v", "d".repeat(2001)),
      null,
      "secrets.editor.descriptionTooLongError",
    ],
  ] as const)("refuses %s before any call", (_name, input, editing, error) => {
    expect(secretSave(input, editing, existing)).toEqual({ ok: false, error });
  });
});
