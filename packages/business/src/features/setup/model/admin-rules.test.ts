// @vitest-environment node
import { describe, expect, it } from "vitest";
import { adminDraftProblem, passwordStrength, rootDirInput } from "./admin-rules";

describe("administrator rules", () => {
  it.each([
    ["admin", "123456", "123456", null],
    ["  admin  ", "123456", "123456", null],
    ["a.b_c-d9", "123456", "123456", null],
    ["9admin", "123456", "123456", "setup.adminUserNameInvalid"],
    ["ad min", "123456", "123456", "setup.adminUserNameInvalid"],
    ["<b>admin</b>", "123456", "123456", "setup.adminUserNameInvalid"],
    ["admín", "123456", "123456", "setup.adminUserNameInvalid"],
    ["", "123456", "123456", "setup.adminUserNameInvalid"],
    ["a".repeat(65), "123456", "123456", "setup.adminUserNameInvalid"],
    ["admin", "12345", "12345", "setup.adminPasswordTooShort"],
    // six code points, though more than six UTF-16 units
    ["admin", "😀😀😀😀😀😀", "😀😀😀😀😀😀", null],
    ["admin", "😀😀😀", "😀😀😀", "setup.adminPasswordTooShort"],
    ["admin", "123456", "1234567", "setup.adminPasswordMismatch"],
    // the first failing rule wins
    ["9admin", "1", "2", "setup.adminUserNameInvalid"],
  ])("%j / %j / %j -> %s", (userName, password, confirmation, problem) => {
    expect(adminDraftProblem({ userName, password, confirmation })).toBe(problem);
  });

  it.each([
    ["", 0, "setup.passwordStrengthEmpty"],
    ["abcde", 15, "setup.passwordStrengthWeak"],
    ["abcdef", 30, "setup.passwordStrengthWeak"],
    ["Abcdefg1", 65, "setup.passwordStrengthMedium"],
    ["Abcdefgh12!", 100, "setup.passwordStrengthStrong"],
    ["abcdefghij", 50, "setup.passwordStrengthMedium"],
    ["密码密码密码", 45, "setup.passwordStrengthWeak"],
  ])("strength of %j is %d", (password, value, labelKey) => {
    expect(passwordStrength(password)).toEqual({ value, labelKey });
  });

  it.each([
    ["  /srv/orvane  ", { rootDir: "/srv/orvane" }],
    ["   ", { problemKey: "setup.rootDirRequired" }],
    // relative paths and ".." are the server's to refuse: it answers with its own message
    ["data", { rootDir: "data" }],
  ])("data directory %j", (value, expected) => expect(rootDirInput(value)).toEqual(expected));
});
