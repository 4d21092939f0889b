// The session files panel on the right of the workspace: the session folder's tree, a refresh that
// reloads every listing under it, and collapse. Opening a file is left to the caller.
import { useIsFetching, useQueryClient, type Query } from "@tanstack/react-query";
import { ChevronRight, RefreshCw } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { SessionFilesPanel, type WorkspaceEntry } from "@orvane/business/features/workspace-files";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";

/** Directory listings at or under the folder (their keys carry the listed path). */
function listsUnder(folder: string) {
  return (query: Query) => {
    const [scope, area, kind, path] = query.queryKey as unknown[];
    return (
      scope === "console" &&
      area === "workspace-browser" &&
      kind === "directory" &&
      typeof path === "string" &&
      (path === folder || path.startsWith(`${folder}/`))
    );
  };
}

export function SessionFilesAside({
  folder,
  onOpenFile,
  onCollapse,
}: {
  folder: string;
  onOpenFile: (path: string) => void;
  onCollapse: () => void;
}) {
  const { t } = useConsoleLocale();
  const queryClient = useQueryClient();
  const loading = useIsFetching({ predicate: listsUnder(folder) }) > 0;
  return (
    <aside
      data-slot="session-files"
      aria-label={t("common.sessionFiles")}
      className="flex w-[19rem] shrink-0 flex-col border-l border-zinc-200 text-sm dark:border-zinc-800"
    >
      <div className="flex items-center gap-1 px-3 py-2">
        <h2 className="min-w-0 flex-1 truncate font-semibold text-zinc-900 dark:text-zinc-100">
          {t("common.sessionFiles")}
        </h2>
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("sessions.workspace.refreshFiles")}
          title={t("sessions.workspace.refreshFiles")}
          onClick={() => void queryClient.invalidateQueries({ predicate: listsUnder(folder) })}
        >
          <RefreshCw className={cn(loading && "animate-spin")} aria-hidden />
        </Button>
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("sessions.workspace.collapseFiles")}
          title={t("sessions.workspace.collapseFiles")}
          onClick={onCollapse}
        >
          <ChevronRight aria-hidden />
        </Button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2">
        <SessionFilesPanel rootPath={folder} onOpenFile={(entry: WorkspaceEntry) => onOpenFile(entry.path)} />
      </div>
    </aside>
  );
}
