import { FileWarning, LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { EmptyState } from "../../../ui/feedback";

export function PreviewLoading({ label }: { label: ReactNode }) {
  return (
    <div
      role="status"
      className="flex h-full min-h-40 items-center justify-center gap-2 text-sm text-zinc-500 dark:text-zinc-400"
    >
      <LoaderCircle aria-hidden className="size-4 animate-spin" />
      {label}
    </div>
  );
}

export function PreviewFailure({
  title,
  description,
  children,
}: {
  title: ReactNode;
  description: ReactNode;
  children?: ReactNode;
}) {
  return (
    <EmptyState icon={<FileWarning aria-hidden />} title={title} description={description} className="h-full">
      {children}
    </EmptyState>
  );
}

/** Monospace, pre-formatted text that wraps long lines. */
export function PreviewText({ text }: { text: string }) {
  return (
    <pre
      data-testid="file-preview-text"
      className="min-h-full p-4 font-mono text-[13px] leading-relaxed break-words whitespace-pre-wrap text-zinc-800 dark:text-zinc-200"
    >
      {text}
    </pre>
  );
}
