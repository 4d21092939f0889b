// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { EmailAccount, EmailConfig } from "../api/email-config";
import { canSaveProfile, passwordProblems } from "./account-forms";
import {
  accountLabel,
  accountProblem,
  baseConfig,
  matchingSecrets,
  NEW_EMAIL_ACCOUNT,
  trimAccount,
  withAccount,
  withDefault,
  withoutAccount,
} from "./email-accounts";

const account = (id: string, extra: Partial<EmailAccount> = {}): EmailAccount => ({
  ...NEW_EMAIL_ACCOUNT,
  id,
  address: `${id}@x.test`,
  smtp_host: "smtp",
  imap_host: "imap",
  password_secret_key: "k",
  ...extra,
});
const config = (defaultID: string, ...ids: string[]): EmailConfig => ({
  default_email_id: defaultID,
  items: ids.map((id) => account(id)),
});
const ids = (c: EmailConfig) => [c.default_email_id, c.items.map((i) => i.id).join(",")];

describe("profile and password rules", () => {
  it.each([
    ["Alice", "Alice", false, false],
    ["  Alice  ", "Alice", false, false],
    ["   ", "Alice", false, false],
    ["Alicia", "Alice", false, true],
    ["Alicia", "Alice", true, false],
    ["bob", "", false, true],
  ])("name %j over %j (saving %s) can save: %s", (typed, current, saving, expected) => {
    expect(canSaveProfile(typed, current, saving)).toBe(expected);
  });

  it.each([
    [
      { oldPassword: "", newPassword: "", confirmPassword: "" },
      {
        oldPassword: "accountManagement.currentPasswordRequired",
        newPassword: "accountManagement.newPasswordRequired",
        confirmPassword: "accountManagement.confirmNewPasswordRequired",
      },
    ],
    [
      { oldPassword: "a", newPassword: "bbb", confirmPassword: "bbc" },
      { confirmPassword: "accountManagement.confirmPasswordMismatch" },
    ],
    [
      { oldPassword: "a", newPassword: "", confirmPassword: "b" },
      {
        newPassword: "accountManagement.newPasswordRequired",
        confirmPassword: "accountManagement.confirmPasswordMismatch",
      },
    ],
    // no length rule: a one-character password is the server's to judge
    [{ oldPassword: "a", newPassword: "b", confirmPassword: "b" }, {}],
  ])("password form %j", (draft, problems) => expect(passwordProblems(draft)).toEqual(problems));
});

describe("e-mail configuration changes", () => {
  it("completes stored accounts with the defaults and trims the edited fields", () => {
    const read = {
      default_email_id: "",
      items: [{ ...account("a"), smtp_tls_mode: undefined } as unknown as EmailAccount],
    };
    expect(baseConfig(read).items[0].smtp_tls_mode).toBe("starttls");
    expect(baseConfig(undefined)).toEqual({ default_email_id: "", items: [] });
    expect(trimAccount(account(" a ", { name: " W ", smtp_host: " s " }))).toMatchObject({
      id: "a",
      name: "W",
      smtp_host: "s",
    });
  });

  it.each([
    [{ address: "" }, "personalEmail.emailAddressCannotError"],
    [{ address: "", smtp_host: "" }, "personalEmail.emailAddressCannotError"],
    [{ smtp_host: "" }, "personalEmail.smtpHostError"],
    [{ imap_host: "" }, "personalEmail.imapHostCannotError"],
    [{ password_secret_key: "" }, "personalEmail.loginKeyCannotError"],
    [{}, null],
  ])("account %j -> %s", (fields, problem) => expect(accountProblem(account("a", fields))).toBe(problem));

  it("edits in place, appends new accounts and keeps the default", () => {
    const edited = withAccount(config("b", "a", "b", "c"), account("b", { name: "New" }), "edit");
    expect(ids(edited)).toEqual(["b", "a,b,c"]);
    expect(edited.items[1].name).toBe("New");
    expect(ids(withAccount(config("b", "a", "b"), account(""), "create"))).toEqual(["b", "a,b,"]);
  });

  it.each([
    [config("b", "a", "b", "c"), "b", ["a", "a,c"]],
    [config("b", "a", "b", "c"), "a", ["b", "b,c"]],
    [config("a", "a"), "a", ["", ""]],
    [config("", "a", "b"), "b", ["", "a"]],
  ])("deleting from %j the account %s", (start, id, expected) => {
    expect(ids(withoutAccount(start, account(id)))).toEqual(expected);
  });

  it("sets the default and labels accounts", () => {
    expect(withDefault(config("", "a", "b"), account("b")).default_email_id).toBe("b");
    expect(accountLabel(account("a", { name: "Work" }), "?")).toBe("Work");
    expect(accountLabel(account("a"), "?")).toBe("a@x.test");
    expect(accountLabel({ ...NEW_EMAIL_ACCOUNT }, "?")).toBe("?");
  });

  it("filters secrets by key or description, trimmed and case-blind", () => {
    const secrets = [
      { secret_key: "MAIL_PW", description: "" },
      { secret_key: "github", description: "Token for mail bots" },
      { secret_key: "other", description: "" },
    ];
    expect(matchingSecrets(secrets, "  MAIL ").map((s) => s.secret_key)).toEqual(["MAIL_PW", "github"]);
    expect(matchingSecrets(secrets, "")).toHaveLength(3);
    expect(matchingSecrets(secrets, "nothing")).toEqual([]);
  });
});
