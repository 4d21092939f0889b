import { useMemo } from "react";
import type { FilePreviewRecord } from "../model/preview-record";
import { useObjectURL } from "./use-object-url";

export function ImageView({ bytes, preview }: { bytes: Blob; preview: FilePreviewRecord }) {
  const url = useObjectURL(bytes);
  if (!url) return null;
  return (
    <div className="flex h-full min-h-60 items-center justify-center p-4">
      <img
        data-testid="file-preview-image"
        src={url}
        alt={preview.name || preview.path}
        className="max-h-full max-w-full object-contain"
      />
    </div>
  );
}

/** A PDF in a frame: the web view's own PDF viewer. */
export function PdfView({ bytes, preview }: { bytes: Blob; preview: FilePreviewRecord }) {
  // The bytes are typed as a PDF so the viewer takes them whatever the download answer said.
  const typed = useMemo(
    () => (bytes.type === "application/pdf" ? bytes : new Blob([bytes], { type: "application/pdf" })),
    [bytes],
  );
  const url = useObjectURL(typed);
  if (!url) return null;
  return (
    <iframe
      data-testid="file-preview-pdf"
      title={preview.name || preview.path}
      src={url}
      className="block h-full min-h-[60vh] w-full border-0"
    />
  );
}
