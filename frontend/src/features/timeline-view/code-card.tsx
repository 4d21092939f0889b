// A fenced code block: language label, copy and download, the code in monospace.
import { Download } from "lucide-react";
import { useTranslation } from "react-i18next";
import { codeLanguage } from "./code-languages";
import { CopyButton } from "./copy-button";
import { saveTextAsFile } from "./save-text";

export function CodeCard({ code, language }: { code: string; language: string }) {
  const { t } = useTranslation();
  const { label, fileName } = codeLanguage(language);
  return (
    <div
      data-slot="code-card"
      data-language={label}
      className="my-2 w-full overflow-hidden rounded-lg border border-zinc-200 bg-zinc-50 dark:border-zinc-700 dark:bg-zinc-950"
    >
      <div className="flex items-center justify-between border-b border-zinc-200 px-3 py-1 dark:border-zinc-800">
        <span className="font-mono text-xs text-zinc-500 dark:text-zinc-400" data-slot="code-language">
          {label}
        </span>
        <div className="flex items-center gap-1">
          <CopyButton text={code} label={t("sessions.code.copy")} copiedLabel={t("sessions.code.copied")} showLabel />
          <button
            type="button"
            data-slot="code-download"
            onClick={() => saveTextAsFile(code, fileName)}
            title={fileName}
            className="inline-flex h-7 items-center gap-1 rounded-md px-1.5 text-xs text-zinc-500 hover:bg-zinc-100 hover:text-zinc-800 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
          >
            <Download className="size-3.5" aria-hidden />
            <span>{t("sessions.code.download")}</span>
          </button>
        </div>
      </div>
      <pre className="max-h-[32rem] overflow-auto p-3 font-mono text-[0.8125rem] leading-relaxed text-zinc-800 dark:text-zinc-200">
        <code>{code}</code>
      </pre>
    </div>
  );
}
