import { Download, LoaderCircle } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { saveBytes } from "../../../lib/file-download";
import { Button } from "../../../ui/button";
import type { FileBytes } from "../model/preview-record";

/** Reads a file's bytes and saves them under the name the answer gives. */
export function DownloadButton({ readBytes, disabled }: { readBytes: () => Promise<FileBytes>; disabled?: boolean }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  async function download() {
    setBusy(true);
    try {
      const file = await readBytes();
      if (!saveBytes(file.bytes, file.fileName)) toast.error(t("workspaceDownload.unavailableDescription"));
    } catch (error) {
      toast.error(shownErrorText(error));
    } finally {
      setBusy(false);
    }
  }
  return (
    <Button
      variant="outline"
      size="sm"
      disabled={disabled || busy}
      onClick={() => void download()}
      data-testid="file-preview-download"
    >
      {busy ? <LoaderCircle aria-hidden className="animate-spin" /> : <Download aria-hidden />}
      {t("common.download")}
    </Button>
  );
}
