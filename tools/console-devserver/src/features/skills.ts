// Skills: the user's skill list and life cycle (edit draft, publish, submit, export, delete), the
// administrator list and submission review, imports (zip upload, SKILL.md link), creation requests,
// and the draft file calls (directory, file, download, write with version check). Skill files live
// on disk: <data>/workspace/skills/<skill_id>, or a temporary folder without --data.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";
import { randomId } from "../auth/tokens.ts";
import type { UserRecord } from "../auth/users.ts";
import { ApiError, badRequest, forbidden, notFound } from "../envelope.ts";
import { RawReply } from "../http.ts";
import type { Feature, FeatureContext, RequestContext } from "./registry.ts";
import { sessionEvents } from "./session-events.ts";
import { readMultipartFile } from "./sessions-attachments.ts";
import { SessionsStore } from "./sessions-store.ts";
import { readSkillArchive, skillCardFromText, skillIdFromName, type ArchiveFile } from "./skills-archive.ts";
import { MAX_WRITE_BYTES, mediaType, previewKind, SkillFiles } from "./skills-files.ts";
import { SEED_SKILLS, seedFilesFor } from "./skills-seed.ts";

export interface SkillCard {
  name: string;
  description: string;
  icon: string;
  language: string;
}

export interface StoredSkill {
  skill_id: string;
  owner_user_id: string;
  card: SkillCard;
  status: string;
  version: number;
  summary_status: string;
  source_path: string;
  internal: boolean;
  created_at: number;
  updated_at: number;
  /** answer meta.version as a decimal string (servers send both shapes) */
  version_as_text?: boolean;
}

export interface Submission {
  id: string;
  operation: string;
  owner_user_id: string;
  skill_id: string;
  private_skill_id: string;
  skill_name: string;
  description: string;
  status: "pending" | "approved" | "rejected";
  submitted_version: number;
  rejection_reason: string;
  reviewer_user_id: string;
  snapshot_path: string;
  source_hash: string;
  source_path: string;
  created_at: number;
  updated_at: number;
  reviewed_at: number;
}

interface SkillsDoc {
  skills: StoredSkill[];
  submissions: Submission[];
  seeded_users: string[];
  public_seeded: boolean;
}

const MAX_READ_BYTES = 1024 * 1024;
const DEFAULT_READ_BYTES = 262_144;
const MAX_URL_BYTES = 1024 * 1024;
const MAX_GOAL_CHARS = 4000;
const now = () => Math.floor(Date.now() / 1000);
const str = (v: unknown) => (typeof v === "string" ? v : "");
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

const SESSION_NAME_CHARS = 60;

/** The creation session's name: the goal's first line, cut short. */
function creationSessionName(goal: string): string {
  const line = goal.split("\n", 1)[0].trim();
  const cut = [...line].length > SESSION_NAME_CHARS ? `${[...line].slice(0, SESSION_NAME_CHARS - 1).join("")}…` : line;
  return `Skill: ${cut}`;
}

function intOf(v: unknown, name: string): number {
  const n = typeof v === "string" && /^\d+$/.test(v.trim()) ? Number(v) : v;
  if (typeof n !== "number" || !Number.isSafeInteger(n) || n < 0) throw badRequest(`${name} must be a whole number`);
  return n;
}

export function createSkillsFeature(): Feature {
  return { name: "skills", register: (ctx) => registerSkills(ctx) };
}

export const skillsFeature = createSkillsFeature();

function registerSkills(ctx: FeatureContext): void {
  const doc = ctx.store.document<SkillsDoc>("skills", () => ({ skills: [], submissions: [], seeded_users: [], public_seeded: false }));
  let tempRoot: string | null = null;
  const root = ctx.options.dataDir
    ? join(ctx.options.dataDir, "workspace", "skills")
    : (tempRoot = mkdtempSync(join(tmpdir(), "orvane-devserver-skills-")));
  const files = new SkillFiles(root);
  ctx.onClose(() => {
    if (tempRoot) rmSync(tempRoot, { recursive: true, force: true });
  });
  /** canned SKILL.md texts by URL (control interface), checked before the network */
  const remote = new Map<string, string>();

  const skills = () => doc.get().skills;
  const find = (id: string) => skills().find((s) => s.skill_id === id);

  function seedPublic() {
    if (doc.get().public_seeded) return;
    doc.update((d) => {
      for (const seed of SEED_SKILLS.filter((s) => s.public)) {
        if (d.skills.some((s) => s.skill_id === seed.id)) continue;
        files.replaceAll(seed.id, seedFilesFor(seed));
        d.skills.push(newRecord(seed.id, "", seed.card, seed.status, seed.version, ""));
      }
      d.public_seeded = true;
    });
  }

  function seedUser(user: UserRecord) {
    if (doc.get().seeded_users.includes(user.id)) return;
    doc.update((d) => {
      for (const seed of SEED_SKILLS.filter((s) => !s.public)) {
        const id = uniqueId(`${seed.id}-${user.user_name}`);
        files.replaceAll(id, seedFilesFor(seed));
        const record = newRecord(id, user.id, seed.card, seed.status, seed.version, `skills/${id}`);
        record.summary_status = seed.summary_status ?? "available";
        d.skills.push(record);
      }
      d.seeded_users.push(user.id);
    });
  }

  function newRecord(id: string, owner: string, card: Partial<SkillCard>, status: string, version: number | string, sourcePath: string): StoredSkill {
    return {
      version_as_text: typeof version === "string" || undefined,
      skill_id: id,
      owner_user_id: owner,
      card: { name: card.name ?? id, description: card.description ?? "", icon: card.icon ?? "", language: card.language ?? "" },
      status,
      version: Number(version),
      summary_status: "available",
      source_path: sourcePath,
      internal: false,
      created_at: now(),
      updated_at: now(),
    };
  }

  function uniqueId(base: string): string {
    const clean = skillIdFromName(base) || randomId("skill").toLowerCase().replace(/[^a-z0-9-]/g, "-");
    let id = clean.slice(0, 56);
    for (let i = 2; find(id); i++) id = `${clean.slice(0, 56)}-${i}`;
    return id;
  }

  const visible = (s: StoredSkill, user: UserRecord) => !s.internal && (s.owner_user_id === "" || s.owner_user_id === user.id);
  const owns = (s: StoredSkill, user: UserRecord) => s.owner_user_id !== "" && s.owner_user_id === user.id;

  function actions(s: StoredSkill, user: UserRecord, admin: boolean): string[] {
    if (owns(s, user)) return ["edit", "export", "delete"];
    return admin ? ["export", "delete"] : ["export"];
  }

  function summary(s: StoredSkill, user: UserRecord, admin = false) {
    return {
      skill_id: s.skill_id,
      card: s.card,
      allowed_actions: actions(s, user, admin),
      asset_count: assetsOf(s).length,
      internal: s.internal,
      meta: { version: s.version_as_text ? String(s.version) : s.version },
      owner_user_id: s.owner_user_id,
      source_path: s.source_path,
      status: s.status,
      summary_status: s.summary_status,
    };
  }

  function assetsOf(s: StoredSkill): string[] {
    return files.list(s.skill_id).filter((p) => p.toLowerCase() !== "skill.md");
  }

  function detail(s: StoredSkill, user: UserRecord, admin = false) {
    const { asset_count: _count, ...rest } = summary(s, user, admin);
    const main = files.list(s.skill_id).find((p) => p.toLowerCase() === "skill.md");
    return { ...rest, assets_path: assetsOf(s), content: main ? files.read(s.skill_id, main).data.toString("utf8") : "" };
  }

  function mine(rc: RequestContext): StoredSkill {
    const s = find(rc.params.id);
    if (!s || !visible(s, rc.user!)) throw notFound("skill not found");
    return s;
  }

  function ownDraftable(rc: RequestContext): StoredSkill {
    const s = mine(rc);
    if (!owns(s, rc.user!)) throw forbidden("only the owner may change this skill");
    return s;
  }

  function touch(s: StoredSkill, change: (s: StoredSkill) => void) {
    doc.update(() => {
      change(s);
      s.updated_at = now();
    });
  }

  // Paths from the console are workspace-relative (under source_path) or skill-relative.
  function innerPath(s: StoredSkill, raw: string): string {
    const p = raw.replace(/^\/+|\/+$/g, "");
    if (p === "" || p === ".") return "";
    if (s.source_path && (p === s.source_path || p.startsWith(s.source_path + "/"))) return p.slice(s.source_path.length + 1);
    return p;
  }

  // ---- lists and life cycle ----
  ctx.route("GET", "/skills", (rc) => {
    seedPublic();
    seedUser(rc.user!);
    return skills().filter((s) => visible(s, rc.user!)).map((s) => summary(s, rc.user!));
  });

  ctx.route("POST", "/skills/import", async (rc) => {
    const type = String(rc.req.headers["content-type"] ?? "");
    if (!Buffer.isBuffer(rc.body) || !type.toLowerCase().startsWith("multipart/form-data")) throw badRequest("a multipart form with the field file is required");
    const file = readMultipartFile(type, rc.body);
    if (!file || file.data.length === 0) throw badRequest("a multipart form with the field file is required");
    if (!/\.zip$/i.test(file.filename)) throw badRequest("the file must be a .zip archive");
    const overwrite = /name="overwrite"\r\n(?:[A-Za-z-]+:[^\r\n]*\r\n)*\r\ntrue\r\n/i.test(rc.body.toString("latin1"));
    const archived = await readSkillArchive(file.data);
    return importSkill(rc.user!, archived, file.filename.replace(/\.zip$/i, ""), overwrite);
  });

  ctx.route("POST", "/skills/import-url", async (rc) => {
    const body = isObject(rc.body) ? rc.body : {};
    const raw = str(body.url).trim();
    let url: URL;
    try {
      url = new URL(raw);
    } catch {
      throw badRequest("url is not a valid link");
    }
    if (url.protocol !== "https:") throw badRequest("only https links are accepted");
    if (!/\/skill\.md$/i.test(url.pathname)) throw badRequest("the link must point at a SKILL.md file");
    const text = await fetchSkillText(url);
    const folder = url.pathname.split("/").slice(-2, -1)[0] ?? "remote-skill";
    return importSkill(rc.user!, [{ path: "SKILL.md", data: Buffer.from(text, "utf8") }], folder, body.overwrite === true);
  });

  ctx.route("POST", "/skills/create-request", (rc) => {
    const goal = str(isObject(rc.body) ? rc.body.goal : "").trim();
    if (!goal) throw badRequest("goal is required");
    if (goal.length > MAX_GOAL_CHARS) throw badRequest(`goal is longer than ${MAX_GOAL_CHARS} characters`);
    const sink = sessionEvents(ctx.store);
    if (!sink) throw new ApiError(503, "sessions are not available", 50300);
    // The skill-writing agent works in a session of its own under the user's main session, with
    // the goal as its first request.
    const userId = rc.user!.id;
    const sessions = new SessionsStore(ctx.store);
    const main = sessions.ensureMain(userId);
    const session = sessions.create(userId, {
      name: creationSessionName(goal),
      session_type: "sub",
      goal,
      can_delete: true,
      parent_session_id: main.id,
    });
    sink.deliver(userId, session.id, `Create a skill for this goal:\n\n${goal}`);
    ctx.log(`skills: creation request by ${rc.user!.user_name} (${goal.length} characters) -> ${session.id}`);
    return { created_session_id: session.id, main_session_id: main.id };
  });

  ctx.route("GET", "/skills/:id", (rc) => {
    seedPublic();
    const s = find(rc.params.id);
    return s && visible(s, rc.user!) ? detail(s, rc.user!) : null;
  });

  ctx.route("POST", "/skills/:id/edit-draft", (rc) => {
    const s = ownDraftable(rc);
    touch(s, (x) => (x.status = "draft"));
    return detail(s, rc.user!);
  });

  ctx.route("POST", "/skills/:id/edit-draft/publish", (rc) => {
    const s = ownDraftable(rc);
    if (s.status !== "draft") throw new ApiError(409, "skill is not in draft", 40901);
    touch(s, (x) => (x.status = "published"));
    return detail(s, rc.user!);
  });

  ctx.route("POST", "/skills/:id/submit", (rc) => {
    const s = ownDraftable(rc);
    if (s.status === "draft") throw new ApiError(409, "publish the draft before submitting it", 40902);
    const submission: Submission = {
      id: randomId("sub"),
      operation: "publish",
      owner_user_id: s.owner_user_id,
      skill_id: `public-${s.skill_id}`.slice(0, 64),
      private_skill_id: s.skill_id,
      skill_name: s.card.name,
      description: s.card.description,
      status: "pending",
      submitted_version: s.version,
      rejection_reason: "",
      reviewer_user_id: "",
      snapshot_path: "",
      source_hash: "",
      source_path: s.source_path,
      created_at: now(),
      updated_at: now(),
      reviewed_at: 0,
    };
    doc.update((d) => d.submissions.push(submission));
    return submission;
  });

  ctx.route("GET", "/skills/:id/export", async (rc) => exportSkill(mine(rc)));

  ctx.route("DELETE", "/skills/:id", (rc) => {
    const s = mine(rc);
    if (!actions(s, rc.user!, false).includes("delete")) throw forbidden("this skill cannot be deleted");
    removeSkill(s);
    return null;
  });

  // ---- files ----
  ctx.route("GET", "/skills/:id/directory", (rc) => {
    const s = mine(rc);
    const inner = innerPath(s, rc.query.get("path") ?? "");
    const entries = files.listing(s.skill_id, inner, s.source_path);
    return { path: rc.query.get("path") || ".", entries };
  });

  ctx.route("GET", "/skills/:id/file", (rc) => {
    const s = mine(rc);
    const raw = rc.query.get("path") ?? "";
    const inner = innerPath(s, raw);
    const max = rc.query.has("max_bytes") ? Math.min(intOf(rc.query.get("max_bytes"), "max_bytes"), MAX_READ_BYTES) : DEFAULT_READ_BYTES;
    const { data, updatedAt } = files.read(s.skill_id, inner);
    const name = inner.split("/").pop() ?? inner;
    const kind = previewKind(name, data);
    const truncated = data.length > max;
    const textual = kind === "markdown" || kind === "html" || kind === "text";
    return {
      preview_kind: kind,
      text: textual ? data.subarray(0, max).toString("utf8") : "",
      name,
      path: raw,
      media_type: mediaType(name, kind),
      size: data.length,
      updated_at: updatedAt,
      truncated,
      downloadable: true,
      sheets: [],
    };
  });

  ctx.route("GET", "/skills/:id/download", (rc) => {
    const s = mine(rc);
    const inner = innerPath(s, rc.query.get("path") ?? "");
    const { data } = files.read(s.skill_id, inner);
    const name = inner.split("/").pop() ?? "file";
    return new RawReply(200, data, {
      "Content-Type": mediaType(name, previewKind(name, data)),
      "Content-Disposition": `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
      "Cache-Control": "no-store",
    });
  });

  ctx.route("POST", "/skills/:id/files", (rc) => {
    const s = ownDraftable(rc);
    if (s.status !== "draft") throw new ApiError(409, "skill is not in draft; enter edit mode first", 40901);
    const body = isObject(rc.body) ? rc.body : {};
    if (typeof body.content !== "string") throw badRequest("content must be text");
    if (Buffer.byteLength(body.content, "utf8") > MAX_WRITE_BYTES) throw badRequest(`content is larger than ${MAX_WRITE_BYTES / 1024} KiB`);
    const expected = intOf(body.expected_version, "expected_version");
    const next = intOf(body.next_version, "next_version");
    if (expected !== s.version) {
      throw new ApiError(409, `skill was changed elsewhere (now version ${s.version}, this edit is based on version ${expected})`, 40900);
    }
    if (next !== expected + 1) throw badRequest("next_version must be expected_version + 1");
    const inner = innerPath(s, str(body.relative_path));
    files.write(s.skill_id, inner, body.content);
    touch(s, (x) => (x.version = next));
    return detail(s, rc.user!);
  });

  // ---- administrator ----
  ctx.route("GET", "/admin/skills", (rc) => {
    seedPublic();
    return skills().map((s) => summary(s, rc.user!, true));
  }, "admin");
  ctx.route("GET", "/admin/skills/submissions", (rc) => {
    const status = rc.query.get("status");
    return doc.get().submissions.filter((x) => !status || x.status === status);
  }, "admin");
  ctx.route("POST", "/admin/skills/submissions/:sid/review", (rc) => {
    const body = isObject(rc.body) ? rc.body : {};
    if (typeof body.approve !== "boolean") throw badRequest("approve must be true or false");
    const submission = doc.get().submissions.find((x) => x.id === rc.params.sid);
    if (!submission) throw notFound("submission not found");
    if (submission.status !== "pending") throw new ApiError(409, "submission was already reviewed", 40903);
    let published: StoredSkill | null = null;
    doc.update((d) => {
      submission.status = body.approve ? "approved" : "rejected";
      submission.rejection_reason = body.approve ? "" : str(body.rejection_reason).trim();
      submission.reviewer_user_id = rc.user!.id;
      submission.reviewed_at = submission.updated_at = now();
      const source = find(submission.private_skill_id);
      if (body.approve && source) {
        const existing = d.skills.find((s) => s.skill_id === submission.skill_id);
        files.replaceAll(submission.skill_id, files.list(source.skill_id).map((p) => ({ path: p, data: files.read(source.skill_id, p).data })));
        if (existing) Object.assign(existing, { card: { ...source.card }, version: existing.version + 1, updated_at: now() });
        else d.skills.push(newRecord(submission.skill_id, "", source.card, "published", 1, ""));
        published = d.skills.find((s) => s.skill_id === submission.skill_id) ?? null;
      }
    });
    return { skill: published ? detail(published, rc.user!, true) : null, submission };
  }, "admin");
  ctx.route("GET", "/admin/skills/:id", (rc) => {
    const s = find(rc.params.id);
    return s ? detail(s, rc.user!, true) : null;
  }, "admin");
  ctx.route("DELETE", "/admin/skills/:id", (rc) => {
    const s = find(rc.params.id);
    if (!s) throw notFound("skill not found");
    removeSkill(s);
    return null;
  }, "admin");

  function removeSkill(s: StoredSkill) {
    files.remove(s.skill_id);
    doc.update((d) => {
      d.skills = d.skills.filter((x) => x !== s);
    });
  }

  async function exportSkill(s: StoredSkill): Promise<RawReply> {
    const zip = new JSZip();
    for (const p of files.list(s.skill_id)) zip.file(`${s.skill_id}/${p}`, files.read(s.skill_id, p).data);
    const data = await zip.generateAsync({ type: "nodebuffer", compression: "DEFLATE" });
    return new RawReply(200, data, {
      "Content-Type": "application/zip",
      "Content-Disposition": `attachment; filename="${s.skill_id}.zip"`,
      "Cache-Control": "no-store",
    });
  }

  async function fetchSkillText(url: URL): Promise<string> {
    const canned = remote.get(url.href);
    if (canned !== undefined) return canned;
    const blob = /^\/([^/]+)\/([^/]+)\/blob\/(.+)$/.exec(url.pathname);
    const target = url.hostname === "github.com" && blob ? new URL(`https://raw.githubusercontent.com/${blob[1]}/${blob[2]}/${blob[3]}`) : url;
    let res: Response;
    try {
      res = await fetch(target, { signal: AbortSignal.timeout(10_000), headers: { Accept: "text/plain, text/markdown" } });
    } catch (err) {
      throw badRequest(`could not download the link: ${(err as Error).message}`);
    }
    if (!res.ok) throw badRequest(`could not download the link: HTTP ${res.status}`);
    const bytes = Buffer.from(await res.arrayBuffer());
    if (bytes.length > MAX_URL_BYTES) throw badRequest(`SKILL.md is larger than ${MAX_URL_BYTES / 1024} KiB`);
    return bytes.toString("utf8");
  }

  function importSkill(user: UserRecord, incoming: ArchiveFile[], fallbackName: string, overwrite: boolean) {
    const main = incoming.find((f) => f.path.toLowerCase() === "skill.md");
    const card = skillCardFromText(main?.data.toString("utf8") ?? "");
    const name = card.name || fallbackName || "skill";
    const wanted = skillIdFromName(name) || skillIdFromName(fallbackName) || "skill";
    const existing = find(wanted);
    const result = (record: StoredSkill | null, overwriteRequired: boolean, id: string) => ({
      operation: "import",
      skill_name: name,
      skill_path: record?.source_path ?? `skills/${id}`,
      name,
      description: card.description,
      skill_id: id,
      public_skill_id: "",
      version: record?.version ?? 0,
      overwrite_required: overwriteRequired,
      created_session_id: "",
      main_session_id: "",
      meta: {},
    });
    if (existing && owns(existing, user)) {
      if (!overwrite) return result(existing, true, existing.skill_id);
      files.replaceAll(existing.skill_id, incoming);
      touch(existing, (x) => {
        x.card = { ...x.card, name, description: card.description };
        x.version += 1;
      });
      return result(existing, false, existing.skill_id);
    }
    const id = existing ? uniqueId(`${wanted}-${user.user_name}`) : wanted;
    files.replaceAll(id, incoming);
    const record = newRecord(id, user.id, { name, description: card.description }, "published", 1, `skills/${id}`);
    doc.update((d) => d.skills.push(record));
    return result(record, false, id);
  }

  // ---- control interface ----
  // {skill_id, path?, content?}: another writer changes the skill (bumps its version, may rewrite a file)
  ctx.control("POST", "skills/touch", (b) => {
    const s = find(str(b.skill_id));
    if (!s) throw notFound("skill not found");
    if (typeof b.content === "string") files.write(s.skill_id, innerPath(s, str(b.path) || "SKILL.md"), b.content);
    touch(s, (x) => (x.version += 1));
    return { skill_id: s.skill_id, version: s.version };
  });
  // {url, content}: the text a SKILL.md link gives, without the network
  ctx.control("POST", "skills/remote", (b) => {
    remote.set(new URL(str(b.url)).href, str(b.content));
    return { urls: remote.size };
  });
  // {user_name, count, prefix?}: adds simple personal skills for list tests
  ctx.control("POST", "skills/seed", (b) => {
    const user = ctx.users.find(str(b.user_name) || "demo");
    if (!user) throw notFound("no such user");
    const count = intOf(b.count ?? 1, "count");
    if (count > 500) throw badRequest("count must be at most 500");
    seedPublic();
    seedUser(user);
    const made: string[] = [];
    doc.update((d) => {
      for (let i = 0; i < count; i++) {
        const name = `${str(b.prefix) || "Sample skill"} ${String(i + 1).padStart(3, "0")}`;
        const id = uniqueId(name);
        files.replaceAll(id, [{ path: "SKILL.md", data: Buffer.from(`---\nname: ${name}\ndescription: Sample ${i + 1}\n---\n\n# ${name}\n`) }]);
        d.skills.push(newRecord(id, user.id, { name, description: `Sample ${i + 1}` }, "published", 1, `skills/${id}`));
        made.push(id);
      }
    });
    return { skill_ids: made };
  });
  ctx.control("GET", "skills", () => ({ root, skills: skills(), submissions: doc.get().submissions }));
}
