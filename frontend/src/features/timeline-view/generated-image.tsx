// The picture an image-generating tool produced: read from the stored file
// its result names, drawn square; a click opens it in the preview.
import { useEffect, useState } from "react";
import { ImageOff, Loader2 } from "lucide-react";
import type { ObservationRecord } from "@/features/sessions";

export const IMAGE_TOOL_NAME = "image_generate";

/** The stored file id in the observation's result ("#{file:<id>}"), or "". */
export function generatedImageFileId(observation: ObservationRecord | undefined): string {
  const result = observation?.ui_payload.result;
  if (typeof result !== "string") return "";
  return /^#\{file:([^}\s]+)\}$/.exec(result.trim())?.[1] ?? "";
}

type Load = { state: "loading" } | { state: "ready"; url: string } | { state: "failed" };

export function GeneratedImage({
  fileId,
  alt,
  loadStoredFile,
  onOpenStoredFile,
}: {
  fileId: string;
  alt: string;
  loadStoredFile: (fileId: string) => Promise<Blob>;
  onOpenStoredFile?: (fileId: string) => void;
}) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  useEffect(() => {
    let url = "";
    let live = true;
    setLoad({ state: "loading" });
    loadStoredFile(fileId).then(
      (blob) => {
        if (!live) return;
        // Only pictures are drawn; anything else counts as a failure.
        if (!blob.type.startsWith("image/") || blob.type.includes("svg")) {
          setLoad({ state: "failed" });
          return;
        }
        url = URL.createObjectURL(blob);
        setLoad({ state: "ready", url });
      },
      () => live && setLoad({ state: "failed" }),
    );
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [fileId, loadStoredFile]);
  return (
    <button
      type="button"
      data-slot="generated-image"
      data-state={load.state}
      onClick={() => onOpenStoredFile?.(fileId)}
      disabled={!onOpenStoredFile || load.state !== "ready"}
      className="flex aspect-square w-full max-w-[36rem] items-center justify-center overflow-hidden rounded-lg border border-zinc-200 bg-zinc-50 dark:border-zinc-800 dark:bg-zinc-950"
    >
      {load.state === "loading" && <Loader2 className="size-6 animate-spin text-zinc-400" aria-hidden />}
      {load.state === "failed" && <ImageOff className="size-6 text-zinc-400" aria-hidden />}
      {load.state === "ready" && <img src={load.url} alt={alt} className="size-full object-contain" />}
    </button>
  );
}
