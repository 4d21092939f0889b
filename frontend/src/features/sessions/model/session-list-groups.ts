// The sidebar's session list: the loaded pages joined, the main session left out, active sessions
// first, split into groups by purpose, projects and teams folded into folders, and the flat row
// list the virtual list draws.
import type { SessionRecord } from "./session-record";

export type SessionGroupKey = "session" | "project" | "connector" | "team";
export const SESSION_GROUPS: readonly SessionGroupKey[] = ["session", "project", "connector", "team"];

export interface SessionFolder {
  root: SessionRecord;
  /** every other member, in list order */
  members: SessionRecord[];
}

export interface SessionGroups {
  session: SessionRecord[];
  project: SessionFolder[];
  connector: SessionRecord[];
  team: SessionFolder[];
}

export type SidebarRow =
  | { kind: "group"; key: string; group: SessionGroupKey; collapsed: boolean }
  | {
      kind: "session";
      key: string;
      group: SessionGroupKey;
      session: SessionRecord;
      /** 1 for a member listed under its folder */
      depth: 0 | 1;
      /** set on a folder's root row */
      folder?: { collapsed: boolean; size: number };
    };

/**
 * The sessions the sidebar lists: every loaded page joined (each id once), main sessions left out,
 * and without a search the selected session added at the end when the pages do not hold it yet.
 * Active sessions come first; otherwise the server's order is kept.
 */
export function sidebarSessions(
  pages: readonly (readonly SessionRecord[])[],
  selected: SessionRecord | undefined,
  searching: boolean,
  isActive: (session: SessionRecord) => boolean,
): SessionRecord[] {
  const seen = new Set<string>();
  const items: SessionRecord[] = [];
  for (const page of pages) {
    for (const session of page) {
      if (session.session_type === "main" || seen.has(session.id)) continue;
      seen.add(session.id);
      items.push(session);
    }
  }
  if (!searching && selected && selected.session_type !== "main" && !seen.has(selected.id)) items.push(selected);
  const active = items.filter(isActive);
  if (active.length === 0) return items;
  return [...active, ...items.filter((session) => !isActive(session))];
}

function groupOf(session: SessionRecord): SessionGroupKey {
  switch (session.purpose) {
    case "project":
      return "project";
    case "connector":
      return "connector";
    case "team_agent":
      return "team";
    default:
      return "session";
  }
}

/**
 * Folds a group into folders: each session follows its parents within the group up to the topmost
 * one reached (stopping at a missing parent or a loop); that one is its folder's root.
 */
export function foldSessions(sessions: readonly SessionRecord[]): SessionFolder[] {
  const byId = new Map(sessions.map((session) => [session.id, session]));
  const known = new Map<string, SessionRecord>();
  const rootOf = (session: SessionRecord): SessionRecord => {
    const visited = new Set([session.id]);
    let current = session;
    let root: SessionRecord | undefined;
    for (;;) {
      const cached = known.get(current.id);
      if (cached && current !== session) {
        root = cached;
        break;
      }
      const parent = current.parent_session_id ? byId.get(current.parent_session_id) : undefined;
      if (!parent || visited.has(parent.id)) {
        root = current;
        break;
      }
      visited.add(parent.id);
      current = parent;
    }
    known.set(session.id, root);
    return root;
  };
  const folders = new Map<string, SessionFolder>();
  const order: string[] = [];
  const roots = new Map(sessions.map((session) => [session.id, rootOf(session)]));
  // Folders are in the order of their roots' first appearance as a root or a member.
  for (const session of sessions) {
    const root = roots.get(session.id)!;
    if (!folders.has(root.id)) {
      folders.set(root.id, { root, members: [] });
      order.push(root.id);
    }
    if (root.id !== session.id) folders.get(root.id)!.members.push(session);
  }
  return order.map((id) => folders.get(id)!);
}

export function groupSessions(sessions: readonly SessionRecord[]): SessionGroups {
  const split: Record<SessionGroupKey, SessionRecord[]> = { session: [], project: [], connector: [], team: [] };
  for (const session of sessions) split[groupOf(session)].push(session);
  return {
    session: split.session,
    project: foldSessions(split.project),
    connector: split.connector,
    team: foldSessions(split.team),
  };
}

/** Groups always shown, even empty (the project group carries the "create project" action). */
const ALWAYS_SHOWN = new Set<SessionGroupKey>(["session", "project"]);

/**
 * The rows to draw: each group's header, then (unless it is collapsed) its sessions; a folder's
 * root row, then (unless the folder is collapsed) its members. A search shows everything expanded.
 */
export function sidebarRows(
  groups: SessionGroups,
  collapsedGroups: ReadonlySet<string>,
  collapsedFolders: ReadonlySet<string>,
  searching: boolean,
): SidebarRow[] {
  const rows: SidebarRow[] = [];
  for (const group of SESSION_GROUPS) {
    const entries = groups[group];
    if (entries.length === 0 && (searching || !ALWAYS_SHOWN.has(group))) continue;
    const collapsed = !searching && collapsedGroups.has(group);
    rows.push({ kind: "group", key: `group:${group}`, group, collapsed });
    if (collapsed) continue;
    for (const entry of entries) {
      if ("root" in entry) {
        const folderCollapsed = !searching && collapsedFolders.has(entry.root.id);
        rows.push({
          kind: "session",
          key: `session:${entry.root.id}`,
          group,
          session: entry.root,
          depth: 0,
          folder: { collapsed: folderCollapsed, size: entry.members.length },
        });
        if (folderCollapsed) continue;
        for (const member of entry.members) {
          rows.push({ kind: "session", key: `session:${member.id}`, group, session: member, depth: 1 });
        }
      } else {
        rows.push({ kind: "session", key: `session:${entry.id}`, group, session: entry, depth: 0 });
      }
    }
  }
  return rows;
}

/** The next page exists while page × page size is short of the total. */
export function hasNextPage(page: number, pageSize: number, total: number): boolean {
  return page * pageSize < total;
}

/** A renamed (or otherwise changed) record laid over cached pages; pages without it keep their identity. */
export function replaceSessionInPages<P extends { items: SessionRecord[] }>(
  pages: readonly P[],
  changed: SessionRecord,
): P[] {
  return pages.map((page) => {
    const index = page.items.findIndex((session) => session.id === changed.id);
    if (index < 0) return page;
    const items = page.items.slice();
    items[index] = { ...items[index], ...changed };
    return { ...page, items };
  });
}

/** Pages without a deleted session. */
export function removeSessionFromPages<P extends { items: SessionRecord[]; total: number }>(
  pages: readonly P[],
  sessionId: string,
): P[] {
  return pages.map((page) =>
    page.items.some((session) => session.id === sessionId)
      ? { ...page, items: page.items.filter((session) => session.id !== sessionId), total: Math.max(0, page.total - 1) }
      : page,
  );
}

/** The sidebar's width limits for a viewport width (px). */
export function sidebarWidthBounds(viewportWidth: number): { min: number; max: number } {
  const max = Math.max(160, Math.min(576, viewportWidth - 24));
  return { min: Math.min(240, max), max };
}

export function clampSidebarWidth(width: number, viewportWidth: number): number {
  const { min, max } = sidebarWidthBounds(viewportWidth);
  return Math.round(Math.min(max, Math.max(min, width)));
}
