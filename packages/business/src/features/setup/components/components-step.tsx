import { LoaderCircle, RefreshCw, Wrench } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Alert } from "../../../ui/alert";
import { Button } from "../../../ui/button";
import { StatusBadge } from "../../../ui/status-badge";
import { installComponent, useComponentsUpdate } from "../api/install-component";
import { refreshComponents } from "../api/refresh-components";
import { componentIssue, type RuntimeComponents } from "../api/runtime-components";

export function ComponentsStep({ components }: { components: RuntimeComponents }) {
  const { t } = useConsoleLocale();
  const update = useComponentsUpdate();
  const [busy, setBusy] = useState<"" | "refresh" | "install">("");
  const required = components.components.filter((c) => c.required);
  const installable = required.filter((c) => !c.ready && c.installable);

  async function refresh() {
    setBusy("refresh");
    try {
      await update(refreshComponents);
      toast.success(t("setup.componentsRefreshSuccess"));
    } catch (error) {
      toast.error(shownErrorText(error));
    } finally {
      setBusy("");
    }
  }

  async function installMissing() {
    setBusy("install");
    try {
      // one after another, in list order; a failure stops the sequence
      for (const component of installable) await update(() => installComponent(component.capability));
      await update(refreshComponents);
      toast.success(t("setup.componentsInstallSuccess"));
    } catch (error) {
      toast.error(shownErrorText(error));
    } finally {
      setBusy("");
    }
  }

  return (
    <div className="flex flex-col gap-4">
      <ul className="flex flex-col divide-y divide-zinc-100 rounded-lg border border-zinc-200 dark:divide-zinc-800 dark:border-zinc-800">
        {required.map((component) => {
          const probing = component.status === "probing";
          const issue = componentIssue(component);
          const showIssue = !component.ready && !probing && (issue || component.install_hint);
          return (
            <li
              key={component.capability}
              data-capability={component.capability}
              className="flex flex-col gap-2 px-4 py-3"
            >
              <div className="flex items-start gap-3">
                <div className="min-w-0 flex-1">
                  <div className="text-sm font-medium text-zinc-900 dark:text-zinc-100">
                    {component.name || component.capability}
                  </div>
                  <div className="text-xs text-zinc-500 dark:text-zinc-400">
                    {component.description || component.capability}
                  </div>
                </div>
                {component.ready ? (
                  <StatusBadge tone="success">{t("common.ready")}</StatusBadge>
                ) : probing ? (
                  <StatusBadge tone="neutral" pulse>
                    {t("setup.probing")}
                  </StatusBadge>
                ) : (
                  <StatusBadge tone="error">{t("setup.unavailable")}</StatusBadge>
                )}
              </div>
              {showIssue ? (
                <Alert variant="destructive" title={t("setup.componentIssue")}>
                  {issue ? <p>{issue}</p> : null}
                  {component.install_hint ? (
                    <p className="mt-1">
                      <span className="font-medium">{t("setup.componentResolution")}: </span>
                      {component.install_hint}
                    </p>
                  ) : null}
                </Alert>
              ) : null}
            </li>
          );
        })}
      </ul>
      <div className="flex flex-wrap gap-2">
        <Button variant="outline" disabled={busy !== ""} onClick={() => void refresh()}>
          <RefreshCw aria-hidden className={busy === "refresh" ? "animate-spin" : undefined} />
          {t("setup.refreshComponents")}
        </Button>
        {installable.length > 0 ? (
          <Button disabled={busy !== ""} onClick={() => void installMissing()}>
            {busy === "install" ? <LoaderCircle aria-hidden className="animate-spin" /> : <Wrench aria-hidden />}
            {t(busy === "install" ? "setup.installingComponents" : "setup.installComponents")}
          </Button>
        ) : null}
      </div>
    </div>
  );
}
