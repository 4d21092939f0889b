// Creating a session run by a chosen expert under a parent session: a plain session, a project,
// or a session inside a project. The caller creates and reports failures; the dialog stays open
// on failure and starts from an empty form each time it opens.
import { useEffect, useMemo, useState } from "react";
import { Loader2 } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { Input } from "@orvane/business/ui/input";
import { Label } from "@orvane/business/ui/label";
import { cn } from "@orvane/business/ui/cn";
import { useEffectiveExperts } from "../api/list-effective-experts";
import { expertBrief, expertName, expertSessionName, filterExperts, selectedExpert } from "../model/expert-choice";
import { DialogShell } from "./sidebar/dialog-shell";

export type ExpertSessionKind =
  { type: "plain" } | { type: "project" } | { type: "project-session"; projectName: string };

export interface ExpertSessionChoice {
  expertId: string;
  name: string;
}

export function ExpertSessionDialog({
  open,
  kind,
  allowed,
  creating,
  onOpenChange,
  onCreate,
}: {
  open: boolean;
  kind: ExpertSessionKind;
  /** whether creating is allowed at all (a real parent, nothing compressing) */
  allowed: boolean;
  creating: boolean;
  onOpenChange: (open: boolean) => void;
  onCreate: (choice: ExpertSessionChoice) => void;
}) {
  const { t } = useConsoleLocale();
  const experts = useEffectiveExperts(open);
  const [name, setName] = useState("");
  const [search, setSearch] = useState("");
  const [picked, setPicked] = useState("");

  useEffect(() => {
    if (!open) return;
    setName("");
    setSearch("");
    setPicked("");
  }, [open]);

  const listed = useMemo(() => filterExperts(experts.data ?? [], search, t), [experts.data, search, t]);
  const expert = selectedExpert(listed, picked);
  const sessionName = expertSessionName(name, expert, t);
  const canCreate = allowed && !creating && !!expert && !!sessionName;

  const project = kind.type === "project";
  const title =
    kind.type === "project"
      ? t("sessionList.createProjectDialogTitle")
      : kind.type === "project-session"
        ? t("sessionList.createProjectSessionDialogTitle", { name: kind.projectName })
        : t("sessionList.createDialogTitle");

  const submit = () => {
    if (canCreate && expert) onCreate({ expertId: expert.id, name: sessionName });
  };

  return (
    <DialogShell
      open={open}
      onOpenChange={(next) => !creating && onOpenChange(next)}
      title={title}
      description={t(project ? "sessionList.createProjectDialogDescription" : "sessionList.createDialogDescription")}
      className="w-[min(94vw,34rem)]"
      testId="expert-session-dialog"
      footer={
        <>
          <Button variant="outline" onClick={() => onOpenChange(false)} disabled={creating}>
            {t("common.cancel")}
          </Button>
          <Button onClick={submit} disabled={!canCreate}>
            {creating && <Loader2 className="animate-spin" aria-hidden />}
            {t(project ? "sessionList.createProjectSubmit" : "sessionList.createSubmit")}
          </Button>
        </>
      }
    >
      <form
        className="flex min-h-0 flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="expert-session-name">
            {t(project ? "sessionList.projectName" : "sessionList.sessionName")}
          </Label>
          <Input
            id="expert-session-name"
            value={name}
            maxLength={200}
            placeholder={
              expert
                ? t("sessionList.defaultSessionName", { name: expertName(expert, t) })
                : t("sessionList.sessionNameFallback")
            }
            onChange={(event) => setName(event.target.value)}
          />
        </div>
        <div className="flex min-h-0 flex-col gap-1.5">
          <span className="text-sm font-medium">{t("sessionList.selectAgent")}</span>
          <Input
            type="search"
            aria-label={t("sessionList.searchAgentPlaceholder")}
            placeholder={t("sessionList.searchAgentPlaceholder")}
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
          <div
            role="radiogroup"
            aria-label={t("sessionList.selectAgent")}
            className="flex max-h-64 min-h-24 flex-col gap-1 overflow-y-auto rounded-md border border-zinc-200 p-1 dark:border-zinc-800"
          >
            {experts.isPending ? (
              <p className="p-3 text-sm text-zinc-500">{t("common.loadingAgents")}</p>
            ) : listed.length === 0 ? (
              <p className="p-3 text-sm text-zinc-500">{t("sessionList.noAgents")}</p>
            ) : (
              listed.map((item) => {
                const checked = item.id === expert?.id;
                const brief = expertBrief(item);
                return (
                  <button
                    key={item.id}
                    type="button"
                    role="radio"
                    aria-checked={checked}
                    data-expert-id={item.id}
                    onClick={() => setPicked(item.id)}
                    className={cn(
                      "flex flex-col items-start gap-0.5 rounded-md px-2.5 py-2 text-left text-sm hover:bg-zinc-100 dark:hover:bg-zinc-900",
                      checked && "bg-zinc-100 ring-1 ring-zinc-300 dark:bg-zinc-900 dark:ring-zinc-700",
                    )}
                  >
                    <span className="w-full truncate font-medium">{expertName(item, t)}</span>
                    {brief && (
                      <span className="line-clamp-4 text-xs whitespace-pre-line text-zinc-500 dark:text-zinc-400">
                        {brief}
                      </span>
                    )}
                  </button>
                );
              })
            )}
          </div>
        </div>
      </form>
    </DialogShell>
  );
}
