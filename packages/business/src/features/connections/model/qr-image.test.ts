import { describe, expect, it } from "vitest";
import { MAX_QR_IMAGE_CHARS, qrImage } from "./qr-image";

describe("qrImage", () => {
  it.each([
    ["a base64 PNG", "data:image/png;base64,iVBORw0KGgo="],
    ["a percent-encoded SVG", "data:image/svg+xml;charset=utf-8,%3Csvg%3E%3C%2Fsvg%3E"],
    ["an SVG written as it is", "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'></svg>"],
    ["upper-case scheme and type", "DATA:IMAGE/JPEG;BASE64,/9j/4AAQ"],
  ])("draws %s", (_name, src) => {
    expect(qrImage(` ${src} `)).toEqual({ state: "ok", src });
  });

  it.each([
    ["a script address", "javascript:alert(1)"],
    ["a remote picture", "https://tracker.example/qr.png"],
    ["an HTML document", "data:text/html;base64,PHNjcmlwdD4="],
    ["the code's text instead of a picture", "orvane-connect://relay/as-1/1"],
    ["a picture with a line break", "data:image/png;base64,iVBO\nRw0K"],
    ["a picture over the size limit", `data:image/png;base64,${"A".repeat(MAX_QR_IMAGE_CHARS)}`],
  ])("refuses %s", (_name, src) => {
    expect(qrImage(src)).toEqual({ state: "invalid" });
  });

  it("has nothing to draw for an empty source", () => {
    expect(qrImage("  ")).toEqual({ state: "none" });
  });
});
