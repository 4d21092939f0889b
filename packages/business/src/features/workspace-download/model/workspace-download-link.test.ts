import { describe, expect, it } from "vitest";
import {
  buildWorkspaceDownloadLink,
  handedOnDownload,
  parseWorkspaceDownloadLink,
  workspaceDownloadDocumentLink,
} from "./workspace-download-link";

const ORIGIN = "orvane://console";

describe("workspace download links", () => {
  it.each([
    ["/download/workspace?path=uploads%2Fa.txt", "uploads/a.txt"],
    ["/download/workspace?path=sessions/s1/artifacts/report%20v2.pdf", "sessions/s1/artifacts/report v2.pdf"],
    ["orvane://console/download/workspace?path=a.b", "a.b"],
    ["/download/workspace?path=.env", ".env"],
    ["/download/workspace?path=a.txt&x=1", ""],
    ["/download/workspace?path=a.txt#frag", ""],
    ["/download/workspace?path=a.txt#", ""],
    ["/download/workspace?path=a.txt&path=b.txt", ""],
    ["/download/workspace?path=uploads/", ""],
    ["/download/workspace?path=uploads/README", ""],
    ["/download/workspace?path=%2Fetc%2Fpasswd.txt", ""],
    ["/download/workspace?path=%24HOME%2Fa.txt", ""],
    ["/download/workspace?path=a%2F..%2Fb.txt", ""],
    ["/download/workspace?path=a%2F.%2Fb.txt", ""],
    ["/download/workspace?path=a%2F%2Fb.txt", ""],
    ["/download/workspace?path=http%3A%2F%2Fx%2Fa.txt", ""],
    ["/download/workspace?path=a%3Fb.txt", ""],
    ["/download/workspace?path=", ""],
    ["/download/workspace", ""],
    ["/download/workspace/?path=a.txt", ""],
    ["https://evil.example/download/workspace?path=a.txt", ""],
    ["//evil.example/download/workspace?path=a.txt", ""],
    ["orvane://other/download/workspace?path=a.txt", ""],
  ])("%s -> %j", (href, path) => expect(parseWorkspaceDownloadLink(href, ORIGIN)).toBe(path));

  it("builds links that parse back, and hands them on through the entry document", () => {
    const path = "uploads/报告 & notes +1=2.md";
    const link = buildWorkspaceDownloadLink(path);
    expect(link.startsWith("/download/workspace?path=")).toBe(true);
    expect(parseWorkspaceDownloadLink(link, ORIGIN)).toBe(path);
    const entry = workspaceDownloadDocumentLink(path);
    expect(new URL(entry, ORIGIN).pathname).toBe("/");
    expect(handedOnDownload(new URL(entry, ORIGIN).search, ORIGIN)).toBe(link);
  });

  it.each([
    ["?download=%2Fdownload%2Fworkspace%3Fpath%3Da.txt&x=1"],
    ["?download=https%3A%2F%2Fevil.example%2Fdownload%2Fworkspace%3Fpath%3Da.txt"],
    ["?download=%2Fapp"],
    ["?other=1"],
    [""],
  ])("does not hand on %j", (search) => expect(handedOnDownload(search, ORIGIN)).toBeNull());
});
