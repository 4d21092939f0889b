import { CircleCheck, CircleX, FileX, LoaderCircle } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { markErrorShown, pageErrorText } from "../../../api/error-report";
import { authService } from "../../../auth/auth-service";
import { saveBytes } from "../../../lib/file-download";
import { loginPath } from "../../login";
import { Button } from "../../../ui/button";
import { downloadWorkspaceFile } from "../../file-preview";
import { buildWorkspaceDownloadLink } from "../model/workspace-download-link";

type State =
  { step: "downloading" } | { step: "started" } | { step: "unavailable" } | { step: "failed"; message: string };

function Screen({
  icon,
  title,
  description,
  children,
}: {
  icon: React.ReactNode;
  title: string;
  description: string;
  children?: React.ReactNode;
}) {
  return (
    <main className="flex min-h-screen items-center justify-center bg-zinc-50 p-6 dark:bg-zinc-950">
      <section
        data-testid="workspace-download"
        className="flex w-full max-w-md flex-col items-center gap-3 rounded-xl border border-zinc-200 bg-white p-8 text-center shadow-sm dark:border-zinc-800 dark:bg-zinc-900"
      >
        <div className="flex size-12 items-center justify-center rounded-full bg-zinc-100 text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300 [&_svg]:size-6">
          {icon}
        </div>
        <h1 className="text-lg font-semibold text-zinc-900 dark:text-zinc-50">{title}</h1>
        <p className="text-sm break-words text-zinc-500 dark:text-zinc-400">{description}</p>
        {children}
      </section>
    </main>
  );
}

/** Downloads one workspace file with the user's sign-in and tells how it went. */
export function WorkspaceDownloadPage({ path }: { path: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [state, setState] = useState<State>({ step: "downloading" });
  const controller = useRef<AbortController | null>(null);
  const fileName = path.split("/").pop() ?? path;

  const run = useCallback(async () => {
    controller.current?.abort();
    const current = new AbortController();
    controller.current = current;
    setState({ step: "downloading" });
    try {
      const file = await downloadWorkspaceFile(path, current.signal);
      if (current.signal.aborted) return;
      setState(saveBytes(file.bytes, file.fileName) ? { step: "started" } : { step: "unavailable" });
    } catch (error) {
      markErrorShown(error);
      if (current.signal.aborted) return;
      if (!authService.hasSession()) {
        void navigate(loginPath(buildWorkspaceDownloadLink(path)), { replace: true });
        return;
      }
      setState({ step: "failed", message: pageErrorText(error, t("workspaceDownload.failedDescription")) });
    }
  }, [path, navigate, t]);

  useEffect(() => {
    if (path) void run();
    return () => controller.current?.abort();
  }, [path, run]);

  if (!path) {
    return (
      <Screen
        icon={<FileX aria-hidden />}
        title={t("workspaceDownload.invalidTitle")}
        description={t("workspaceDownload.invalidDescription")}
      />
    );
  }
  switch (state.step) {
    case "downloading":
      return (
        <Screen
          icon={<LoaderCircle aria-hidden className="animate-spin" />}
          title={t("workspaceDownload.downloadingTitle")}
          description={t("workspaceDownload.downloadingDescription", { fileName })}
        />
      );
    case "started":
      return (
        <Screen
          icon={<CircleCheck aria-hidden />}
          title={t("workspaceDownload.startedTitle")}
          description={t("workspaceDownload.startedDescription", { fileName })}
        >
          <Button variant="outline" onClick={() => void run()}>
            {t("workspaceDownload.downloadAgain")}
          </Button>
        </Screen>
      );
    case "unavailable":
    case "failed":
      return (
        <Screen
          icon={<CircleX aria-hidden />}
          title={t("workspaceDownload.failedTitle")}
          description={state.step === "failed" ? state.message : t("workspaceDownload.unavailableDescription")}
        >
          <Button variant="outline" onClick={() => void run()}>
            {t("workspaceDownload.retry")}
          </Button>
        </Screen>
      );
  }
}
