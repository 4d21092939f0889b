import type { ReactNode } from "react";

/**
 * The label of a badge. Plain text never grows past the badge's container (a narrow table column):
 * it ends in an ellipsis inside the badge, whose title keeps the full text.
 */
export function badgeText(children: ReactNode): { title: string | undefined; content: ReactNode } {
  if (typeof children !== "string") return { title: undefined, content: children };
  return {
    title: children,
    content: (
      <span data-slot="badge-text" className="min-w-0 truncate">
        {children}
      </span>
    ),
  };
}
