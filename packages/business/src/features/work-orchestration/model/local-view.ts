// The per-user local view of a work group: node positions (every mode) and local agent overrides
// (draft mode), kept in local storage. A stored view that does not read back is dropped, never fatal.
import { agentDefinitionSchema, type AgentDefinition } from "../../agent-definitions";
import type { StorageAccess } from "../../../storage/local-storage";
import { WORK_ORCHESTRATION_VIEW_OLD_PREFIX, WORK_ORCHESTRATION_VIEW_PREFIX } from "../../../storage/storage-keys";
import type { Position } from "./graph";

export interface LocalOverride {
  agentDefinition?: AgentDefinition;
  title?: string;
}

export interface LocalView {
  overrides: Record<string, LocalOverride>;
  positions: Record<string, Position>;
  updatedAt: number;
}

export const emptyLocalView = (): LocalView => ({ overrides: {}, positions: {}, updatedAt: 0 });

const isPlainObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);
const isCoordinate = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** The key of a user's view of a group; none without a user id or a group id. */
export function localViewKey(userId: string, workGroupId: string): string | null {
  if (!userId || !workGroupId) return null;
  return `${WORK_ORCHESTRATION_VIEW_PREFIX}${encodeURIComponent(userId)}.${workGroupId}`;
}

/** Reads stored text as a view. Anything unreadable gives the empty view. */
export function parseLocalView(raw: string | null): LocalView {
  if (raw === null) return emptyLocalView();
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return emptyLocalView();
  }
  if (!isPlainObject(value)) return emptyLocalView();

  const overrides: [string, LocalOverride][] = [];
  if (isPlainObject(value.overrides)) {
    for (const [agentId, entry] of Object.entries(value.overrides)) {
      if (!isPlainObject(entry)) continue;
      const kept: LocalOverride = {};
      const definition = agentDefinitionSchema.safeParse(entry.agentDefinition);
      if (entry.agentDefinition !== undefined && definition.success) kept.agentDefinition = definition.data;
      if (typeof entry.title === "string") kept.title = entry.title;
      overrides.push([agentId, kept]);
    }
  }

  let positions: Record<string, Position> = {};
  if (isPlainObject(value.positions)) {
    const entries = Object.entries(value.positions);
    if (entries.every(([, p]) => isPlainObject(p) && isCoordinate(p.x) && isCoordinate(p.y))) {
      positions = Object.fromEntries(entries.map(([id, p]) => [id, { x: (p as Position).x, y: (p as Position).y }]));
    }
  }

  // built from entries, so an id such as "__proto__" stays an entry of its own
  return {
    overrides: Object.fromEntries(overrides),
    positions,
    updatedAt: isCoordinate(value.updatedAt) ? value.updatedAt : 0,
  };
}

export function readLocalView(store: StorageAccess, userId: string, workGroupId: string): LocalView {
  const key = localViewKey(userId, workGroupId);
  return key === null ? emptyLocalView() : parseLocalView(store.read(key));
}

export function writeLocalView(store: StorageAccess, userId: string, workGroupId: string, view: LocalView): void {
  const key = localViewKey(userId, workGroupId);
  if (key !== null) store.write(key, JSON.stringify(view));
}

export function removeLocalView(store: StorageAccess, userId: string, workGroupId: string): void {
  const key = localViewKey(userId, workGroupId);
  if (key !== null) store.remove(key);
}

/** Removes every view of the user, and every view an older version stored (any user). */
export function clearLocalViews(store: StorageAccess, userId: string): void {
  const own = userId ? `${WORK_ORCHESTRATION_VIEW_PREFIX}${encodeURIComponent(userId)}.` : null;
  for (const key of store.keys()) {
    if ((own !== null && key.startsWith(own)) || key.startsWith(WORK_ORCHESTRATION_VIEW_OLD_PREFIX)) store.remove(key);
  }
}

export function setOverride(view: LocalView, agentId: string, override: LocalOverride, now = Date.now()): LocalView {
  return { ...view, overrides: { ...view.overrides, [agentId]: override }, updatedAt: now };
}

export function moveNode(view: LocalView, agentId: string, position: Position, now = Date.now()): LocalView {
  return { ...view, positions: { ...view.positions, [agentId]: { x: position.x, y: position.y } }, updatedAt: now };
}

/** Merges a computed layout into the stored positions. */
export function mergeLayout(view: LocalView, positions: Record<string, Position>, now = Date.now()): LocalView {
  return { ...view, positions: { ...view.positions, ...positions }, updatedAt: now };
}

/**
 * Follows a change of the server's group: entries of agents the group no longer has are dropped,
 * the others kept as they are. The time stays, as nothing was changed here; a view with nothing
 * stale comes back as the same object.
 */
export function dropStaleEntries(view: LocalView, liveKeys: ReadonlySet<string>): LocalView {
  const keep = <T>(entries: Record<string, T>) => {
    const kept = Object.entries(entries).filter(([key]) => liveKeys.has(key));
    return kept.length === Object.keys(entries).length ? entries : Object.fromEntries(kept);
  };
  const overrides = keep(view.overrides);
  const positions = keep(view.positions);
  return overrides === view.overrides && positions === view.positions ? view : { ...view, overrides, positions };
}
