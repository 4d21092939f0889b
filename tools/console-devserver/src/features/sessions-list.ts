// The paged session list and renaming: GET /sessions/page, POST /sessions/{id}/name; and the
// control call that fills a user's list with many sessions.
import { badRequest, notFound } from "../envelope.ts";
import type { FeatureContext } from "./registry.ts";
import type { NewSession, SessionsStore } from "./sessions-store.ts";

const MAX_BULK = 5000;
const BULK_PURPOSES = new Set(["", "project", "connector", "team_agent"]);

const DEFAULT_PAGE_SIZE = 20;
const MAX_PAGE_SIZE = 100;
/** Longest session name accepted, in characters. */
export const MAX_SESSION_NAME_LENGTH = 200;

function positive(text: string | null, fallback: number): number {
  if (text === null || text === "") return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1) throw badRequest(`invalid number: ${text}`);
  return value;
}

export function registerSessionList(ctx: FeatureContext, store: SessionsStore): void {
  ctx.route("GET", "/sessions/page", ({ user, query }) => {
    const page = positive(query.get("page"), 1);
    const pageSize = Math.min(positive(query.get("page_size"), DEFAULT_PAGE_SIZE), MAX_PAGE_SIZE);
    const search = (query.get("query") ?? "").trim().toLowerCase();
    const all = store
      .list(user!.id)
      .filter((s) => !search || [s.name, s.goal, s.session_type].some((text) => text.toLowerCase().includes(search)))
      .sort((a, b) => b.updated_at - a.updated_at);
    const items = all.slice((page - 1) * pageSize, page * pageSize);
    return { items, page, page_size: pageSize, total: all.length };
  });

  ctx.route("POST", "/sessions/:id/name", ({ user, params, body }) => {
    const raw = (body as { name?: unknown } | null)?.name;
    if (typeof raw !== "string") throw badRequest("name is required");
    const name = raw.trim();
    if (!name) throw badRequest("name is required");
    if ([...name].length > MAX_SESSION_NAME_LENGTH) {
      throw badRequest(`name is longer than ${MAX_SESSION_NAME_LENGTH} characters`);
    }
    const renamed = store.rename(user!.id, params.id, name);
    if (!renamed) throw notFound("session not found");
    return renamed;
  });

  // {user_name?, count, purpose?, prefix?, parent_session_id?}: count deletable sessions named
  // "<prefix> <n>" (n from 1) under the main session (or the given parent), newest last
  ctx.control("POST", "sessions/bulk", (body) => {
    const user = ctx.users.find(typeof body.user_name === "string" && body.user_name ? body.user_name : "demo", "local");
    if (!user) throw notFound("no such user");
    const count = Number(body.count);
    if (!Number.isSafeInteger(count) || count < 1 || count > MAX_BULK) throw badRequest(`count must be 1-${MAX_BULK}`);
    const purpose = typeof body.purpose === "string" ? body.purpose : "";
    if (!BULK_PURPOSES.has(purpose)) throw badRequest("purpose must be \"\", project, connector or team_agent");
    const prefix = typeof body.prefix === "string" && body.prefix ? body.prefix : "Session";
    const main = store.ensureMain(user.id);
    const parent = typeof body.parent_session_id === "string" && body.parent_session_id ? body.parent_session_id : main.id;
    const list: NewSession[] = Array.from({ length: count }, (_, i) => ({
      name: `${prefix} ${i + 1}`,
      session_type: "sub",
      goal: "",
      can_delete: true,
      parent_session_id: parent,
      purpose,
    }));
    const created = store.createMany(user.id, list);
    return { count: created.length, ids: created.map((s) => s.id) };
  });
}
