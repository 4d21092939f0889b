import { describe, expect, it } from "vitest";
import { loginPath, sanitiseDestination } from "./destination";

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
});
