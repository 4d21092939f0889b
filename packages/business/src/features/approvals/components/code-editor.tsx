import { Code } from "lucide-react";
import { useRef, type UIEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";

export interface CodeEditorProps {
  value: string;
  onChange: (value: string) => void;
  language: string;
  /** formats the text; returns an error message, or null when it worked */
  onFormat?: () => string | null;
  /** an error to show below the text (e.g. the text does not parse) */
  error?: string;
  formatError?: string | null;
  ariaLabel: string;
}

/** A plain monospace text editor with line numbers, a language label and an optional format button. */
export function CodeEditor({ value, onChange, language, onFormat, error, formatError, ariaLabel }: CodeEditorProps) {
  const { t } = useTranslation();
  const gutter = useRef<HTMLDivElement>(null);
  const lines = Math.max(1, value.split("\n").length);
  const onScroll = (event: UIEvent<HTMLTextAreaElement>) => {
    if (gutter.current) gutter.current.scrollTop = event.currentTarget.scrollTop;
  };
  const strip = formatError ?? error;
  return (
    <div
      data-slot="code-editor"
      className="flex flex-col overflow-hidden rounded-lg border border-zinc-200 dark:border-zinc-800"
    >
      <div className="flex items-center gap-2 border-b border-zinc-200 bg-zinc-50 px-3 py-1.5 text-xs text-zinc-600 dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-300">
        <Code className="size-4" aria-hidden />
        <span className="flex-1 font-medium">{language}</span>
        {onFormat ? (
          <Button variant="ghost" size="sm" onClick={() => onFormat()}>
            {t("commonUi.format")}
          </Button>
        ) : null}
      </div>
      <div className="flex h-80 max-h-[45vh] min-h-48">
        <div
          ref={gutter}
          aria-hidden
          className="w-14 shrink-0 overflow-hidden border-r border-zinc-200 bg-zinc-50 py-2 pr-2 text-right font-mono text-xs leading-5 text-zinc-400 dark:border-zinc-800 dark:bg-zinc-900"
        >
          {Array.from({ length: lines }, (_, i) => (
            <div key={i}>{i + 1}</div>
          ))}
        </div>
        <textarea
          aria-label={ariaLabel}
          spellCheck={false}
          value={value}
          onChange={(event) => onChange(event.target.value)}
          onScroll={onScroll}
          className="min-w-0 flex-1 resize-none bg-white px-3 py-2 font-mono text-xs leading-5 text-zinc-900 outline-none dark:bg-zinc-950 dark:text-zinc-100"
        />
      </div>
      {strip ? (
        <p
          role="alert"
          className="border-t border-red-200 bg-red-50 px-3 py-1.5 text-xs text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300"
        >
          {strip}
        </p>
      ) : null}
    </div>
  );
}
