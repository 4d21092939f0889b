// A small copy button that shows its "copied" state for a moment.
import { useEffect, useRef, useState } from "react";
import { Check, Copy } from "lucide-react";
import { cn } from "@orvane/business/ui/cn";

export const COPIED_STATE_MS = 1800;

export function CopyButton({
  text,
  label,
  copiedLabel,
  className,
  showLabel = false,
}: {
  text: string;
  label: string;
  copiedLabel: string;
  className?: string;
  showLabel?: boolean;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = () => {
    void navigator.clipboard?.writeText(text).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_STATE_MS);
      },
      () => undefined,
    );
  };
  const current = copied ? copiedLabel : label;
  return (
    <button
      type="button"
      data-slot="copy-button"
      data-copied={copied ? "true" : undefined}
      onClick={copy}
      title={current}
      aria-label={current}
      className={cn(
        "inline-flex h-7 items-center gap-1 rounded-md px-1.5 text-xs text-zinc-500 hover:bg-zinc-100 hover:text-zinc-800 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100",
        className,
      )}
    >
      {copied ? <Check className="size-3.5" aria-hidden /> : <Copy className="size-3.5" aria-hidden />}
      {showLabel && <span>{current}</span>}
    </button>
  );
}
