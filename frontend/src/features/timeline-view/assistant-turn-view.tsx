// The agent's answer: its thinking first, then the final text (plain while it
// streams, markdown once finished), each with a copy button, and its usage.
import { memo, useState } from "react";
import { Bot, ChevronRight } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { AssistantTurnNode, FinalMessageBlock, ThinkingBlock } from "@/features/sessions";
import { cn } from "@orvane/business/ui/cn";
import { CopyButton } from "./copy-button";
import { MarkdownAnswer, type MarkdownActions } from "./markdown-answer";
import { useMarkdown } from "./markdown-module";
import { PlainText } from "./plain-text";
import { PulsingDots } from "./pulsing-dots";
import { usageHasCount, usageLabel } from "./usage-label";

export function AssistantTurnView({
  node,
  running,
  actions,
}: {
  node: AssistantTurnNode;
  running: boolean;
  actions: MarkdownActions;
}) {
  const { t } = useTranslation();
  const streaming = node.runtimeStatus === "pending" || node.runtimeStatus === "streaming";
  // The markdown code is fetched while the answer streams, so the finished answer finds it here.
  useMarkdown(streaming);
  const finals = node.blocks.filter((block): block is FinalMessageBlock => block.kind === "final_message");
  const lastFinal = finals[finals.length - 1];
  const usage = node.rawMessage.usage;
  return (
    <div
      data-slot="assistant-turn"
      className={cn(
        "w-full max-w-full rounded-2xl rounded-tl-sm border border-zinc-200 bg-white px-4 py-3 text-sm text-zinc-900 shadow-xs dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-100",
        running && "ring-1 ring-sky-300 dark:ring-sky-700",
      )}
    >
      <header className="mb-2 flex items-center gap-2 text-xs text-zinc-500 dark:text-zinc-400">
        <Bot className="size-3.5" aria-hidden />
        <span className="font-medium text-zinc-700 dark:text-zinc-200">{node.label}</span>
        <span>{node.metaLabel}</span>
      </header>
      <div className="flex flex-col gap-2">
        {node.blocks.map((block) =>
          block.kind === "thinking" ? (
            <ThinkingSection key={block.id} block={block} />
          ) : (
            <div key={block.id} data-slot="final-message" className="group/final">
              {streaming ? <PlainText text={block.body} /> : <MarkdownAnswer text={block.body} actions={actions} />}
              <div className="mt-1 flex flex-wrap items-center gap-2">
                {block.body.trim() !== "" && (
                  <CopyButton
                    text={block.body}
                    label={t("sessions.message.copyContent")}
                    copiedLabel={t("sessions.message.copiedContent")}
                  />
                )}
                {!streaming && block === lastFinal && usageHasCount(usage) && (
                  <span data-slot="usage-label" className="text-xs text-zinc-500 dark:text-zinc-400">
                    {usageLabel(usage, t)}
                  </span>
                )}
              </div>
            </div>
          ),
        )}
      </div>
    </div>
  );
}

const ThinkingSection = memo(function ThinkingSection({ block }: { block: ThinkingBlock }) {
  const { t } = useTranslation();
  const streaming = block.status === "streaming";
  const [open, setOpen] = useState(!block.defaultCollapsed);
  const shown = streaming || open;
  return (
    <section
      data-slot="thinking"
      data-open={shown ? "true" : "false"}
      className="rounded-lg border border-zinc-200 bg-zinc-50 text-zinc-600 dark:border-zinc-800 dark:bg-zinc-950 dark:text-zinc-400"
    >
      <button
        type="button"
        aria-expanded={shown}
        disabled={streaming}
        onClick={() => setOpen((value) => !value)}
        className="flex w-full items-center gap-1.5 px-3 py-1.5 text-left text-xs font-medium"
      >
        <ChevronRight className={cn("size-3.5 transition-transform", shown && "rotate-90")} aria-hidden />
        {block.title}
        {streaming && (
          <span className="ml-1 inline-flex items-center gap-1 font-normal text-zinc-500">
            {t("sessions.message.thinking")}
            <PulsingDots />
          </span>
        )}
      </button>
      {shown && block.body !== "" && (
        <div className="border-t border-zinc-200 px-3 py-2 text-xs leading-relaxed dark:border-zinc-800">
          <PlainText text={block.body} />
        </div>
      )}
    </section>
  );
});
