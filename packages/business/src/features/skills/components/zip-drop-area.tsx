import { FileArchive } from "lucide-react";
import { useRef, useState, type DragEvent } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "../../../ui/cn";
import { formatFileSize } from "../model/creation";

const ACCEPT = ".zip,application/zip,application/x-zip-compressed";

interface PickerWindow {
  showOpenFilePicker?: (options: unknown) => Promise<{ getFile(): Promise<File> }[]>;
}

const carriesFiles = (event: DragEvent) =>
  Array.from(event.dataTransfer?.types ?? []).includes("Files") || (event.dataTransfer?.files?.length ?? 0) > 0;

/** Click to choose a zip, or drop one. The highlight survives the pointer crossing child elements. */
export function ZipDropArea({
  file,
  disabled,
  onFile,
  pickRef,
}: {
  file: File | null;
  disabled: boolean;
  onFile: (file: File) => void;
  pickRef?: { current: (() => void) | null };
}) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const depth = useRef(0);
  const [hover, setHover] = useState(false);

  async function choose() {
    if (disabled) return;
    const picker = (window as PickerWindow).showOpenFilePicker;
    if (picker) {
      try {
        const [handle] = await picker({
          multiple: false,
          types: [{ description: "Zip", accept: { "application/zip": [".zip"] } }],
        });
        if (handle) onFile(await handle.getFile());
        return;
      } catch (error) {
        if (error instanceof DOMException && error.name === "AbortError") return;
      }
    }
    input.current?.click();
  }
  if (pickRef) pickRef.current = () => void choose();

  const caption = hover
    ? t("skillCreate.releaseZipFile")
    : file
      ? `${file.name} · ${formatFileSize(file.size)}`
      : t("skillCreate.dragZipFile");
  return (
    <div
      role="button"
      tabIndex={disabled ? -1 : 0}
      aria-disabled={disabled}
      data-testid="zip-drop-area"
      data-hover={hover || undefined}
      onClick={() => void choose()}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          void choose();
        }
      }}
      onDragEnter={(event) => {
        if (disabled || !carriesFiles(event)) return;
        event.preventDefault();
        depth.current += 1;
        setHover(true);
      }}
      onDragOver={(event) => {
        if (!disabled && carriesFiles(event)) event.preventDefault();
      }}
      onDragLeave={(event) => {
        if (disabled || !carriesFiles(event)) return;
        depth.current = Math.max(0, depth.current - 1);
        if (depth.current === 0) setHover(false);
      }}
      onDrop={(event) => {
        event.preventDefault();
        depth.current = 0;
        setHover(false);
        const dropped = event.dataTransfer?.files?.[0];
        if (!disabled && dropped) onFile(dropped);
      }}
      className={cn(
        "flex cursor-pointer flex-col items-center justify-center gap-2 rounded-lg border border-dashed border-zinc-300 px-4 py-6 text-center text-sm text-zinc-600 transition-colors outline-none hover:bg-zinc-50 focus-visible:ring-2 focus-visible:ring-zinc-400 dark:border-zinc-700 dark:text-zinc-300 dark:hover:bg-zinc-900",
        hover && "border-zinc-900 bg-zinc-50 dark:border-zinc-100 dark:bg-zinc-900",
        disabled && "pointer-events-none opacity-60",
      )}
    >
      <FileArchive className="size-6 text-zinc-400" aria-hidden />
      <span data-testid="zip-caption" className="break-all">
        {caption}
      </span>
      <input
        ref={input}
        type="file"
        accept={ACCEPT}
        hidden
        data-testid="zip-file-input"
        onClick={(event) => event.stopPropagation()}
        onChange={(event) => {
          const chosen = event.target.files?.[0];
          event.target.value = "";
          if (chosen) onFile(chosen);
        }}
      />
    </div>
  );
}
