import { CircleAlert, LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { qrImage } from "../model/qr-image";

/** The QR picture on a white tile, or what stands in its place. */
export function AuthQrArea({
  resourceMissing,
  image,
  failed,
}: {
  resourceMissing: boolean;
  image: string;
  failed: boolean;
}) {
  const { t } = useTranslation();
  const picture = qrImage(image);
  let content;
  if (resourceMissing) {
    content = (
      <div className="flex flex-col items-center gap-2 text-sm text-zinc-500 dark:text-zinc-400">
        <CircleAlert className="size-8" aria-hidden />
        <span>{t("connections.authResourceNeeded")}</span>
      </div>
    );
  } else if (picture.state === "ok") {
    content = (
      <div className="rounded-lg bg-white p-3 shadow-sm ring-1 ring-zinc-200 dark:ring-zinc-700">
        <img
          src={picture.src}
          alt={t("connections.qrCodeAlt")}
          className="size-56"
          data-testid="connection-qr-image"
          draggable={false}
          referrerPolicy="no-referrer"
        />
      </div>
    );
  } else if (picture.state === "invalid" || failed) {
    content = (
      <div
        className="flex flex-col items-center gap-2 text-sm text-red-600 dark:text-red-400"
        data-testid="connection-qr-problem"
      >
        <CircleAlert className="size-8" aria-hidden />
        <span>{picture.state === "invalid" ? t("connections.qrCodeInvalid") : t("connections.authFailed")}</span>
      </div>
    );
  } else {
    content = <LoaderCircle className="size-8 animate-spin text-zinc-400" aria-label={t("common.reading")} />;
  }
  return (
    <div className="flex min-h-64 items-center justify-center" data-testid="connection-qr-area">
      {content}
    </div>
  );
}
