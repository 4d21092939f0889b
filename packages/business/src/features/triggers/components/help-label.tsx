import { CircleHelp } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Label } from "../../../ui/label";

/** A field label with its help text behind a small question mark (shown on hover and focus). */
export function HelpLabel({ htmlFor, children, help }: { htmlFor?: string; children: ReactNode; help: string }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-1">
      <Label htmlFor={htmlFor}>{children}</Label>
      <span className="group relative inline-flex">
        <button
          type="button"
          aria-label={t("triggers.ariaHelp")}
          aria-description={help}
          className="rounded text-zinc-400 outline-none hover:text-zinc-600 focus-visible:ring-2 focus-visible:ring-zinc-400 dark:hover:text-zinc-200"
        >
          <CircleHelp className="size-3.5" aria-hidden />
        </button>
        <span
          role="tooltip"
          className="pointer-events-none absolute top-full left-0 z-50 mt-1 hidden w-64 rounded-md bg-zinc-900 px-2 py-1 text-xs text-white shadow-md group-hover:block group-has-[:focus-visible]:block dark:bg-zinc-100 dark:text-zinc-900"
        >
          {help}
        </span>
      </span>
    </div>
  );
}
