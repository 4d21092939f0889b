// The session sidebar: the pinned main session, "New chat" and refresh, the search box, and the
// grouped, endless list of sessions (only the rows in view are drawn), with the row menu, the
// rename and delete dialogs, the expert session dialog and the width handle.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { MessageSquarePlus, RefreshCw, Search } from "lucide-react";
import { toast } from "sonner";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { copyText } from "@orvane/business/lib/clipboard";
import { Button } from "@orvane/business/ui/button";
import { Input } from "@orvane/business/ui/input";
import { cn } from "@orvane/business/ui/cn";
import { useCreateExpertSession } from "../../api/create-expert-session";
import { refreshSessionPages, useSessionPages } from "../../api/list-session-pages";
import { normaliseRuntimeStatus } from "../../model/runtime-status";
import { groupSessions, sidebarRows, sidebarSessions, type SessionGroupKey } from "../../model/session-list-groups";
import { isRealSessionId, type SessionRecord } from "../../model/session-record";
import { sessionRef } from "../../model/session-ref";
import { useSessionRuntimeStore } from "../../use-session-runtime-store";
import { ExpertSessionDialog, type ExpertSessionChoice, type ExpertSessionKind } from "../expert-session-dialog";
import { DeleteSessionDialog } from "./delete-session-dialog";
import { RenameSessionDialog } from "./rename-session-dialog";
import { SessionContextMenu, type SessionMenuTarget } from "./session-context-menu";
import { GroupHeaderRow, SessionRow, type SessionRowActions } from "./session-row";
import { VirtualRows } from "./virtual-rows";
import { WidthHandle } from "./width-handle";

const SEARCH_SETTLE_MS = 300;

export interface SessionSidebarProps {
  /** the workspace's session list (the snapshot until it answers); the main session comes from it */
  sessions: readonly SessionRecord[];
  selected: SessionRecord | undefined;
  onSelect: (id: SessionRecord["id"]) => void;
  /** told after a session was deleted */
  onDeleted: (session: SessionRecord) => void;
  /** creating is allowed (the selected session is not compressing) */
  creatingAllowed: boolean;
  open: boolean;
  loading: boolean;
}

interface CreateTarget {
  kind: ExpertSessionKind;
  parentId: SessionRecord["id"];
  purpose: "" | "project";
}

const ACTIVE = new Set(["running", "guidance_queued", "compressing"]);

export function SessionSidebar({
  sessions,
  selected,
  onSelect,
  onDeleted,
  creatingAllowed,
  open,
  loading,
}: SessionSidebarProps) {
  const { t } = useConsoleLocale();
  const queryClient = useQueryClient();
  const [search, setSearch] = useState("");
  const [query, setQuery] = useState("");
  const [collapsedGroups, setCollapsedGroups] = useState<ReadonlySet<string>>(new Set());
  const [collapsedFolders, setCollapsedFolders] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<SessionMenuTarget | null>(null);
  const [renaming, setRenaming] = useState<SessionRecord | null>(null);
  const [deleting, setDeleting] = useState<SessionRecord | null>(null);
  const [creating, setCreating] = useState<CreateTarget | null>(null);
  const create = useCreateExpertSession();

  useEffect(() => {
    const timer = setTimeout(() => {
      const text = search.trim();
      setQuery(text);
      // A search opens every collapsed group and folder.
      if (text) {
        setCollapsedGroups(new Set());
        setCollapsedFolders(new Set());
      }
    }, SEARCH_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [search]);
  const searching = query !== "";

  const pages = useSessionPages(query, open);
  const statuses = useSessionRuntimeStore((s) => s.runtimeStatusBySession);
  const main = useMemo(() => sessions.find((session) => session.session_type === "main"), [sessions]);

  const rows = useMemo(() => {
    // Until the pages answer, the workspace's list (the snapshot after a reload) stands in.
    const loaded = pages.data ? pages.data.pages.map((page) => page.items) : searching ? [] : [sessions];
    const isActive = (session: SessionRecord) =>
      ACTIVE.has(statuses[session.id] ?? normaliseRuntimeStatus(session.status));
    const items = sidebarSessions(loaded, selected, searching, isActive);
    return sidebarRows(groupSessions(items), collapsedGroups, collapsedFolders, searching);
  }, [pages.data, sessions, selected, searching, statuses, collapsedGroups, collapsedFolders]);

  // Stable row actions, so that rows are redrawn only when their own props change.
  const latest = useRef({ onSelect, collapsedFolders });
  latest.current = { onSelect, collapsedFolders };
  const actions: SessionRowActions = useMemo(
    () => ({
      select: (session) => latest.current.onSelect(session.id),
      openMenu: (session, event: MouseEvent) => setMenu({ session, x: event.clientX, y: event.clientY }),
      toggleFolder: (rootId) =>
        setCollapsedFolders((current) => {
          const next = new Set(current);
          if (next.has(rootId)) next.delete(rootId);
          else next.add(rootId);
          return next;
        }),
      createInProject: (root) =>
        setCreating({
          kind: { type: "project-session", projectName: root.name },
          parentId: root.id,
          purpose: "project",
        }),
    }),
    [],
  );
  const toggleGroup = useCallback(
    (group: SessionGroupKey) =>
      setCollapsedGroups((current) => {
        const next = new Set(current);
        if (next.has(group)) next.delete(group);
        else next.add(group);
        return next;
      }),
    [],
  );
  const createProject = useCallback(() => {
    if (main) setCreating({ kind: { type: "project" }, parentId: main.id, purpose: "project" });
  }, [main]);

  const closeMenu = useCallback(() => setMenu(null), []);
  const loadMore = () => {
    if (pages.hasNextPage && !pages.isFetchingNextPage && !pages.isFetching) void pages.fetchNextPage();
  };
  const refresh = () => {
    void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() });
    void refreshSessionPages(queryClient);
  };
  const copyRef = async (session: SessionRecord) => {
    const ok = await copyText(sessionRef(session));
    if (ok) toast.success(t("sessionList.sessionRefCopied"));
    else toast.error(t("sessionList.sessionRefCopyFailed"));
  };
  const submitCreate = (choice: ExpertSessionChoice) => {
    if (!creating) return;
    create.mutate(
      { parentId: creating.parentId, expertId: choice.expertId, name: choice.name, purpose: creating.purpose },
      {
        onSuccess: (session) => {
          setCreating(null);
          onSelect(session.id);
        },
        onError: (failure) => toast.error((failure as Error)?.message || t("common.tryAgainLater")),
      },
    );
  };

  const selectedId = selected?.id;
  const status = pages.isError ? (
    <p className="px-2 py-3 text-sm break-words text-red-600 dark:text-red-400" role="alert">
      {pages.error?.message || t("sessions.list.loadFailed")}
    </p>
  ) : (loading || pages.isPending) && rows.every((row) => row.kind === "group") ? (
    <p className="px-2 py-3 text-sm text-zinc-500" aria-busy="true">
      {t("sessions.list.loading")}
    </p>
  ) : searching && !pages.isFetching && rows.length === 0 ? (
    <p className="px-2 py-3 text-sm text-zinc-500">{t("sessions.list.empty")}</p>
  ) : pages.isFetchingNextPage ? (
    <p className="px-2 py-2 text-xs text-zinc-500">{t("sessions.list.loadingMore")}</p>
  ) : null;

  return (
    <div className="flex h-full min-h-0 flex-col" data-slot="session-sidebar">
      <div className="flex flex-col gap-1 px-2 pb-2">
        {main && (
          <div style={{ height: 32 }}>
            <SessionRow session={main} group="session" selected={main.id === selectedId} depth={0} actions={actions} />
          </div>
        )}
        <div className="flex items-center gap-1">
          <Button
            variant="outline"
            size="sm"
            className="flex-1 justify-start"
            disabled={!main || !isRealSessionId(main.id) || !creatingAllowed}
            onClick={() => main && setCreating({ kind: { type: "plain" }, parentId: main.id, purpose: "" })}
          >
            <MessageSquarePlus aria-hidden />
            {t("sessions.list.createAgentSession")}
          </Button>
          <Button
            variant="ghost"
            size="icon"
            onClick={refresh}
            aria-label={t("sessions.list.refresh")}
            title={t("sessions.list.refresh")}
          >
            <RefreshCw className={cn(pages.isFetching && "animate-spin")} aria-hidden />
          </Button>
        </div>
        <div className="relative">
          <Search
            className="pointer-events-none absolute top-1/2 left-2 size-3.5 -translate-y-1/2 text-zinc-400"
            aria-hidden
          />
          <Input
            type="search"
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
            }}
            placeholder={t("sessions.list.searchPlaceholder")}
            aria-label={t("sessions.list.searchPlaceholder")}
            className="h-8 pl-7 text-sm"
          />
        </div>
      </div>
      <VirtualRows
        count={rows.length}
        label={t("sessionList.title")}
        rowKey={(index) => rows[index].key}
        onNearEnd={loadMore}
        footer={status}
        renderRow={(index) => {
          const row = rows[index];
          if (row.kind === "group") {
            return (
              <GroupHeaderRow
                group={row.group}
                collapsed={row.collapsed}
                onToggle={toggleGroup}
                onCreateProject={row.group === "project" && main && creatingAllowed ? createProject : undefined}
              />
            );
          }
          return (
            <SessionRow
              session={row.session}
              group={row.group}
              selected={row.session.id === selectedId}
              depth={row.depth}
              folderCollapsed={row.folder?.collapsed}
              folderSize={row.folder?.size}
              actions={actions}
            />
          );
        }}
      />
      <WidthHandle />
      <SessionContextMenu
        target={menu}
        onClose={closeMenu}
        onCopy={(session) => void copyRef(session)}
        onRename={setRenaming}
        onDelete={setDeleting}
      />
      <RenameSessionDialog session={renaming} onClose={() => setRenaming(null)} />
      <DeleteSessionDialog session={deleting} onClose={() => setDeleting(null)} onDeleted={onDeleted} />
      <ExpertSessionDialog
        open={creating !== null}
        kind={creating?.kind ?? { type: "plain" }}
        allowed={creatingAllowed && !!creating && isRealSessionId(creating.parentId)}
        creating={create.isPending}
        onOpenChange={(next) => !next && setCreating(null)}
        onCreate={submitCreate}
      />
    </div>
  );
}
