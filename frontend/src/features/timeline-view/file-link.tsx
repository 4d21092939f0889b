// A workspace file named in a message: a button showing the file name that opens it,
// or just the name when files cannot be opened here.
import { FileText } from "lucide-react";
import { previewFileName } from "@/features/sessions";
import { cn } from "@orvane/business/ui/cn";

export function FileLink({
  path,
  label,
  onOpenFile,
  className,
}: {
  path: string;
  label?: string;
  onOpenFile?: (path: string) => void;
  className?: string;
}) {
  const name = label ?? previewFileName(path);
  const classes = cn(
    "inline-flex max-w-full items-center gap-1 rounded px-1 align-baseline font-medium text-sky-700 dark:text-sky-300",
    className,
  );
  if (!onOpenFile) {
    return (
      <span data-slot="file-link" title={path} className={classes}>
        <FileText className="size-3.5 shrink-0" aria-hidden />
        <span className="truncate">{name}</span>
      </span>
    );
  }
  return (
    <button
      type="button"
      data-slot="file-link"
      title={path}
      onClick={() => onOpenFile(path)}
      className={cn(classes, "hover:bg-sky-50 hover:underline dark:hover:bg-sky-950")}
    >
      <FileText className="size-3.5 shrink-0" aria-hidden />
      <span className="truncate">{name}</span>
    </button>
  );
}

/** Text in which workspace paths are shown as file links. */
export function PathLinkedText({
  segments,
  onOpenFile,
}: {
  segments: readonly { text: string; path?: string }[];
  onOpenFile?: (path: string) => void;
}) {
  return (
    <>
      {segments.map((segment, i) =>
        segment.path ? (
          <FileLink key={i} path={segment.path} onOpenFile={onOpenFile} />
        ) : (
          <span key={i}>{segment.text}</span>
        ),
      )}
    </>
  );
}
