import { FileQuestionMark } from "lucide-react";
import { useTranslation } from "react-i18next";

export const handle = { breadcrumbKey: "app.notFoundTitle", titleKey: "app.notFoundTitle" };

export default function NotFoundPage() {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-[60vh] flex-col items-center justify-center gap-3 px-6 text-center">
      <FileQuestionMark aria-hidden className="size-10 text-zinc-400 dark:text-zinc-500" />
      <h1 className="text-lg font-semibold text-zinc-900 dark:text-zinc-100">{t("app.notFoundTitle")}</h1>
      <p className="max-w-sm text-sm text-zinc-500 dark:text-zinc-400">{t("app.notFoundDescription")}</p>
    </div>
  );
}
