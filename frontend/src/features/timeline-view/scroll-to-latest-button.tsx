// The floating button that returns the timeline to its newest content.
import { ArrowDown } from "lucide-react";
import { useTranslation } from "react-i18next";
import { cn } from "@orvane/business/ui/cn";

export function ScrollToLatestButton({ onClick, className }: { onClick: () => void; className?: string }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      data-slot="scroll-to-latest"
      onClick={onClick}
      className={cn(
        "inline-flex items-center gap-1.5 rounded-full border border-zinc-200 bg-white/95 px-3 py-1.5 text-xs font-medium text-zinc-700 shadow-md backdrop-blur hover:bg-zinc-50",
        "dark:border-zinc-700 dark:bg-zinc-900/95 dark:text-zinc-200 dark:hover:bg-zinc-800",
        className,
      )}
    >
      <ArrowDown className="size-3.5" aria-hidden />
      {t("sessions.message.scrollToLatest")}
    </button>
  );
}
