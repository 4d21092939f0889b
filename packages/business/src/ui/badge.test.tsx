import { renderToStaticMarkup } from "react-dom/server";
import type { ReactElement } from "react";
import { describe, expect, it } from "vitest";
import { Badge } from "./badge";
import { StatusBadge } from "./status-badge";

function drawn(element: ReactElement): HTMLElement {
  const holder = document.createElement("div");
  holder.innerHTML = renderToStaticMarkup(element);
  return holder.firstElementChild as HTMLElement;
}

// A badge in a narrow table column shrinks to it and ends its text in an ellipsis, so the full
// text must stay reachable as its title.
describe.each([
  [
    "status badge",
    (children: ReactElement | string, title?: string) => <StatusBadge title={title}>{children}</StatusBadge>,
  ],
  ["badge", (children: ReactElement | string, title?: string) => <Badge title={title}>{children}</Badge>],
])("%s", (_name, badge) => {
  it("keeps a plain text label whole as its title, in a truncating span within the container", () => {
    const element = drawn(badge("Summary refreshing"));
    expect(element.title).toBe("Summary refreshing");
    expect(element.className).toMatch(/\bmax-w-full\b/);
    const text = element.querySelector("[data-slot=badge-text]")!;
    expect(text.textContent).toBe("Summary refreshing");
    expect(text.className).toMatch(/\btruncate\b/);
  });

  it("leaves other content as it is, and a title given by the caller wins", () => {
    const element = drawn(badge(<b>v3</b>, "Version three"));
    expect(element.title).toBe("Version three");
    expect(element.querySelector("[data-slot=badge-text]")).toBeNull();
    expect(element.querySelector("b")!.textContent).toBe("v3");
  });
});
