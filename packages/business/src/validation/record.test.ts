// @vitest-environment node
import { describe, expect, it } from "vitest";
import { defaulted, flag, integer, list, map, oneOf, openRecord, parseRecord, record, text } from "./record";

const card = record({
  id: text(),
  size: integer(),
  enabled: flag(),
  tags: list(text()),
  labels: map(text()),
  status: oneOf(["active", "paused"], "active"),
  owner: defaulted(record({ name: text("nobody") })),
});

describe("record descriptions", () => {
  it.each([
    { name: "number", size: 42, read: 42 },
    { name: "decimal string", size: "42", read: 42 },
    { name: "string with blanks", size: " 17 ", read: 17 },
    { name: "negative string", size: "-3", read: -3 },
    { name: "non-numeric string", size: "forty", read: 0 },
    { name: "empty string", size: "", read: 0 },
    { name: "fraction", size: 2.9, read: 2 },
    { name: "absent", size: undefined, read: 0 },
    { name: "null", size: null, read: 0 },
  ])("integer field from $name", ({ size, read }) => {
    expect(parseRecord(card, { size }).size).toBe(read);
  });

  it("absent fields take their defaults and unknown keys are dropped", () => {
    expect(parseRecord(card, { extra: 1 })).toEqual({
      id: "",
      size: 0,
      enabled: false,
      tags: [],
      labels: {},
      status: "active",
      owner: { name: "nobody" },
    });
  });

  it.each([
    { name: "unlisted value of a closed set", data: { status: "deleted" }, path: "status" },
    { name: "integer field holding a boolean", data: { size: true }, path: "size" },
    { name: "list holding a wrong item", data: { tags: ["a", 3] }, path: "tags" },
  ])("rejects $name with a text naming the field", ({ data, path }) => {
    expect(() => parseRecord(card, data)).toThrow(new RegExp(path));
  });

  it("an open record keeps unknown keys", () => {
    const connector = openRecord({ id: text() });
    expect(parseRecord(connector, { id: "c1", icon: "mail", extra: { a: 1 } })).toEqual({
      id: "c1",
      icon: "mail",
      extra: { a: 1 },
    });
  });
});
