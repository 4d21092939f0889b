// The dock's status notices: oldest at the top, the newest with its spinner and action.
import { Loader2 } from "lucide-react";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";
import type { SessionId } from "@orvane/business/validation/ids";
import type { ShownNotice } from "../../status-notices";
import { NOTICE_FADE_MS } from "../../workspace-store";

export function NoticesSection({
  notices,
  now,
  onOpenSession,
}: {
  notices: readonly ShownNotice[];
  now: number;
  onOpenSession: (id: SessionId) => void;
}) {
  const newest = notices[notices.length - 1];
  return (
    <ul aria-live="polite" data-slot="status-notices" className="flex flex-col gap-1">
      {notices.map((notice) => {
        const fading = notice.dismissAt !== null && now >= notice.dismissAt - NOTICE_FADE_MS;
        const isNewest = notice === newest;
        return (
          <li
            key={notice.id}
            data-tone={notice.tone}
            className={cn(
              "flex min-w-0 items-center gap-2 transition-opacity duration-500",
              notice.tone === "error" ? "text-red-600 dark:text-red-400" : "text-zinc-700 dark:text-zinc-300",
              fading && "opacity-0",
            )}
          >
            {isNewest && notice.runtimeStatus === "active" && notice.tone !== "error" && (
              <Loader2 className="size-3.5 shrink-0 animate-spin" aria-hidden />
            )}
            <span className="shrink-0 text-xs font-medium">{notice.title}</span>
            <span className="min-w-0 flex-1 truncate" title={notice.message}>
              {notice.message}
            </span>
            <span className="shrink-0 text-xs text-zinc-500">{notice.metaLabel}</span>
            {isNewest && notice.actionLabel && notice.actionSessionId && (
              <Button size="sm" variant="outline" onClick={() => onOpenSession(notice.actionSessionId as SessionId)}>
                {notice.actionLabel}
              </Button>
            )}
          </li>
        );
      })}
    </ul>
  );
}
