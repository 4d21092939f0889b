// Messages queued while the agent runs: each with its referenced files as chips and, for items the
// server already holds, a delete button.
import { useEffect, useState } from "react";
import { Paperclip, X } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import type { ResolvedFileReference, ResolveFileReferences } from "@/features/timeline-view";
import type { GuidanceItem } from "../../channel-protocol";
import { fileReferences, stripFileReferences } from "../../model/composer-rules";
import { LOCAL_GUIDANCE_PREFIX } from "../../workspace-store";

export function GuidanceSection({
  items,
  resolveFileReferences,
  onDelete,
  onOpenFile,
}: {
  items: readonly GuidanceItem[];
  resolveFileReferences?: ResolveFileReferences;
  onDelete: (id: string) => void;
  onOpenFile?: (file: ResolvedFileReference) => void;
}) {
  const { t } = useConsoleLocale();
  return (
    <section
      aria-label={t("sessions.notice.guidanceQueued")}
      className="max-h-[6.25rem] overflow-y-auto"
      data-slot="queued-guidance"
    >
      <ul className="flex flex-col gap-1">
        {items.map((item) => (
          <li key={item.id} className="flex items-center gap-2 text-zinc-600 dark:text-zinc-300">
            <span className="shrink-0 text-xs text-zinc-500">{t("sessions.notice.guidanceQueued")}</span>
            <GuidanceText text={item.text} resolve={resolveFileReferences} onOpenFile={onOpenFile} />
            {item.id && !item.id.startsWith(LOCAL_GUIDANCE_PREFIX) && (
              <Button
                size="icon"
                variant="ghost"
                aria-label={t("sessions.message.deleteMessage")}
                onClick={() => onDelete(item.id)}
              >
                <X aria-hidden />
              </Button>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}

function GuidanceText({
  text,
  resolve,
  onOpenFile,
}: {
  text: string;
  resolve?: ResolveFileReferences;
  onOpenFile?: (file: ResolvedFileReference) => void;
}) {
  const refs = fileReferences(text);
  const key = refs.join("\n");
  const [files, setFiles] = useState<readonly ResolvedFileReference[]>([]);
  useEffect(() => {
    if (!resolve || !key) return;
    let live = true;
    resolve(key.split("\n")).then(
      (found) => live && setFiles(found),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [key, resolve]);
  const shown = refs.length && files.length ? stripFileReferences(text) : text;
  return (
    <span className="flex min-w-0 flex-1 items-center gap-1">
      {refs.length > 0 &&
        files.map((file) => (
          <button
            key={file.fileId}
            type="button"
            onClick={() => onOpenFile?.(file)}
            className="flex shrink-0 items-center gap-1 rounded border border-zinc-200 px-1 text-xs dark:border-zinc-700"
          >
            <Paperclip className="size-3" aria-hidden />
            <span className="max-w-32 truncate">{file.name}</span>
          </button>
        ))}
      <span className="min-w-0 flex-1 truncate">{shown}</span>
    </span>
  );
}
