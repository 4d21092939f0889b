import { describe, expect, it } from "vitest";
import { cva } from "./variants";

const box = cva("p-2 text-sm", {
  variants: {
    tone: { plain: "bg-white", loud: "bg-red-600 text-white" },
    size: { sm: "h-8", lg: "h-12 text-base" },
  },
  defaultVariants: { tone: "plain", size: "sm" },
});

describe("cva", () => {
  it.each([
    { choice: {}, classes: "p-2 text-sm bg-white h-8" },
    { choice: { tone: "loud" as const }, classes: "p-2 text-sm bg-red-600 text-white h-8" },
    // a later utility of the same group wins (text-sm -> text-base, h-8 -> h-4)
    { choice: { size: "lg" as const, className: "h-4" }, classes: "p-2 bg-white text-base h-4" },
    { choice: { tone: null }, classes: "p-2 text-sm bg-white h-8" },
  ])("$choice -> $classes", ({ choice, classes }) => {
    expect(box(choice)).toBe(classes);
  });
});
