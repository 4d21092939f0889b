import { describe, expect, it } from "vitest";
import { loginPath, sanitiseDestination, singleSignOnCompletionPath, singleSignOnReturnPath } from "./destination";

describe("sign-in destination", () => {
  it.each([
    ["", "/app"],
    [null, "/app"],
    ["app/skills", "/app"],
    ["//evil.example/app", "/app"],
    ["/\\evil.example", "/app"],
    ["/login?destination=/app/skills", "/app"],
    ["/admin/login", "/app"],
    ["/app/skills?tab=mine#top", "/app/skills?tab=mine#top"],
    ["/download/workspace?path=a%20b", "/download/workspace?path=a%20b"],
    ["/app/../setup", "/setup"],
  ])("sanitise(%j) is %j", (raw, expected) => {
    expect(sanitiseDestination(raw)).toBe(expected);
  });

  it.each([
    ["/app", "/login"],
    ["https://evil.example/", "/login"],
    ["/app/secrets", "/login?destination=%2Fapp%2Fsecrets"],
    ["/app/skills?tab=a&b=c", "/login?destination=%2Fapp%2Fskills%3Ftab%3Da%26b%3Dc"],
  ])("loginPath(%j) is %j", (raw, expected) => {
    expect(loginPath(raw)).toBe(expected);
  });

  it.each([
    ["/app", "/"],
    ["/app/secrets", "/?destination=%2Fapp%2Fsecrets"],
  ])("single sign-on returns for %j to %j", (raw, expected) => {
    expect(singleSignOnReturnPath(raw)).toBe(expected);
  });

  it.each([
    ["", "#enterprise_auth=abc", "/login#enterprise_auth=abc"],
    [
      "?destination=%2Fapp%2Fsecrets",
      "#enterprise_auth=abc",
      "/login?destination=%2Fapp%2Fsecrets#enterprise_auth=abc",
    ],
    ["", "#other=1", null],
    ["", "", null],
  ])("a return to / with %j %j continues to %j", (search, hash, expected) => {
    expect(singleSignOnCompletionPath(search, hash)).toBe(expected);
  });
});
